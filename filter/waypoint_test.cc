#include "filter/waypoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/padded_text.h"
#include "tests/reference_trim.h"
#include "tests/test_random.h"

namespace dravnik {
namespace {

RunOptions withOptions(bool trim, bool date, bool time, bool comment) {
  RunOptions options;
  options.trimNumbers = trim;
  options.replaceDate = date;
  options.replaceTime = time;
  options.dropComment = comment;
  return options;
}

const RunOptions kNone = withOptions(false, false, false, false);
const RunOptions kMaximal = withOptions(true, true, true, false);
const RunOptions kMaximalNoComment = withOptions(true, true, true, true);
const RunOptions kDateTime = withOptions(false, true, true, false);
const RunOptions kDateOnly = withOptions(false, true, false, false);
const RunOptions kTimeOnly = withOptions(false, false, true, false);
const RunOptions kTrim = withOptions(true, false, false, false);
const RunOptions kNoComment = withOptions(false, false, false, true);

std::string rewritten(const std::string& text, const RunOptions& options) {
  testing::PaddedText line(text);
  std::vector<char> composed(composedCapacity(text.size()));
  const std::string_view result = rewriteWaypointRecord(line.text(), options, composed);
  return std::string(result);
}

struct RewriteCase {
  const char* what;
  std::string line;
  RunOptions options;
  std::string expected;
};

const std::string kRecord =
    "W  F01140 A 46.0294899313\xBAN 11.8258790855\xBA"
    "E 27-MAR-62 00:00:00 1400.000000 "
    "DECOLLO  MONTE\n";

TEST(RewriteWaypointRecord, ComposesAsTheOptionsAsk) {
  const RewriteCase cases[] = {
      {"canonical record without options", kRecord, kNone, kRecord},
      {"maximal", kRecord, kMaximal,
       "W  F01140 A 46.0294899313\xB0N 11.8258790855\xB0"
       "E D T 1400 DECOLLO  MONTE\n"},
      {"maximal without description", kRecord, kMaximalNoComment,
       "W  F01140 A 46.0294899313\xB0N 11.8258790855\xB0"
       "E D T 1400\n"},
      {"date and time only", kRecord, kDateTime,
       "W  F01140 A 46.0294899313\xBAN 11.8258790855\xBA"
       "E D T 1400.000000 DECOLLO  MONTE\n"},
      {"date only", kRecord, kDateOnly,
       "W  F01140 A 46.0294899313\xBAN 11.8258790855\xBA"
       "E D 00:00:00 1400.000000 DECOLLO  MONTE\n"},
      {"time only", kRecord, kTimeOnly,
       "W  F01140 A 46.0294899313\xBAN 11.8258790855\xBA"
       "E 27-MAR-62 T 1400.000000 DECOLLO  MONTE\n"},
      {"coordinates not in their form keep every byte", "W  a b 47.50 -1.0\xBA\xBA d t 1.0 x\n",
       kTrim, "W  a b 47.50 -1.0\xBA\xBA d t 1 x\n"},
      {"trailing zeros and zero altitude",
       "W  P x 41.3453210000\xBAN 2.0000000000\xBA"
       "E d t 0.000000 z\n",
       kTrim,
       "W  P x 41.345321\xB0N 2\xB0"
       "E d t 0 z\n"},
      {"spacing becomes canonical", "W   a  b c d e f g   desc  text\n", kNone,
       "W  a b c d e f g   desc  text\n"},
      {"runs of spaces longer than a step of the scanning",
       "W" + std::string(40, ' ') + "a" + std::string(17, ' ') + "b c d e f g" +
           std::string(33, ' ') + "h\n",
       kNone, "W  a b c d e f g" + std::string(33, ' ') + "h\n"},
      {"one space after W grows by one", "W a b c d e f g h\n", kNone, "W  a b c d e f g h\n"},
      {"tab belongs to its field", "W  a\tb c d e f g h\n", kDateTime, "W  a\tb c d e D T h\n"},
      {"no line end keeps none", "W  a b c d e f g desc", kNone, "W  a b c d e f g desc"},
      {"no line end, comment dropped", "W  a b c d e f g desc", kNoComment, "W  a b c d e f g\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(rewritten(c.line, c.options), c.expected) << c.what;
}

TEST(RewriteWaypointRecord, AltitudeRunningToTheLineEnd) {
  // Nothing to append: the record comes out as it went in.
  EXPECT_EQ(rewritten("W  a b c d e f 12.50\n", kNone), "W  a b c d e f 12.50\n");
  EXPECT_EQ(rewritten("W  a b c d e f 12.50", kNone), "W  a b c d e f 12.50");
  // The altitude carries the line end, so it is no plain number and stays.
  EXPECT_EQ(rewritten("W  a b c d e f 12.50\n", kTrim), "W  a b c d e f 12.50\n");
  // Dropping the description appends a line end after the one the field carries.
  EXPECT_EQ(rewritten("W  a b c d e f 12.50\n", kMaximalNoComment), "W  a b c d D T 12.50\n\n");
  EXPECT_EQ(rewritten("W  a b c d e f 12.50", kMaximalNoComment), "W  a b c d D T 12.5\n");
}

TEST(RewriteWaypointRecord, EmptyDescriptionKeepsItsSpace) {
  EXPECT_EQ(rewritten("W  a b c d e f g \n", kNone), "W  a b c d e f g \n");
  EXPECT_EQ(rewritten("W  a b c d e f g ", kNone), "W  a b c d e f g ");
}

TEST(RewriteWaypointRecord, FewerThanSevenFieldsStayAsTheyAre) {
  const std::string lines[] = {"W  a b c d e f\n", "W  a b c d e f   ", "W  \n", "W ",
                               "W  a b c d e f"};
  for (const auto& line : lines) {
    EXPECT_EQ(rewritten(line, kMaximalNoComment), line) << line;
  }
}

TEST(RewriteWaypointRecord, ComposedLineFitsItsCapacityExactly) {
  // The longest growth: one space after W, and a line end appended.
  const std::string line = "W a b c d e f g";
  std::vector<char> composed(composedCapacity(line.size()));
  testing::PaddedText source(line);
  const std::string_view result = rewriteWaypointRecord(source.text(), kNoComment, composed);
  EXPECT_EQ(result, "W  a b c d e f g\n");
  // The room beyond it is for composing in steps of 16 bytes.
  EXPECT_EQ(result.size() + scan::kPadding, composed.size());
}

TEST(SpacingIsComposed, TellsRecordsTheRewritingLeavesAsTheyAre) {
  // The fields of 60 bytes up to the first space: the second window of
  // the scanning begins 4 bytes into the second field.
  const std::string name(57, 'n');
  const struct {
    const char* what;
    std::string line;
    bool composed;
  } cases[] = {
      {"a record in the composed form", kRecord, true},
      {"the altitude ends the line", "W  a b c d e f 12.50\n", true},
      {"no line end", "W  a b c d e f g", true},
      {"a wider gap before the description", "W  a b c d e f g   desc\n", true},
      {"an empty description", "W  a b c d e f g \n", true},
      {"a line end after a space is a seventh field", "W  a b c d e f \n", true},
      {"fields across the two windows", "W  " + name + " b c d e f g h\n", true},
      {"one space after W", "W a b c d e f g h\n", false},
      {"three spaces after W", "W   a b c d e f g\n", false},
      {"two spaces between fields", "W  a b c d  e f g\n", false},
      {"two spaces between fields in the second window", "W  " + name + " b c d  e f g\n", false},
      {"two spaces where the windows meet", "W  " + name + "b  c d e f g h\n", false},
      {"six fields", "W  a b c d e f\n", false},
      {"six fields and spaces", "W  a b c d e f   ", false},
      {"just W and two spaces", "W  ", false},
      {"longer than the quick test", "W  a b c d e f g " + std::string(kQuickTestLength, 'x'),
       false},
  };
  for (const auto& c : cases) {
    testing::PaddedText line(c.line);
    EXPECT_EQ(spacingIsComposed(line.text()), c.composed) << c.what;
    if (c.composed) {
      EXPECT_EQ(rewritten(c.line, kNone), c.line) << c.what;
    }
  }
}

TEST(SpacingIsComposed, OnlyWhereTheOptionsKeepWholeRecords) {
  EXPECT_TRUE(keepsWholeRecords(kNone));
  for (const RunOptions& options :
       {kMaximal, kMaximalNoComment, kDateTime, kDateOnly, kTimeOnly, kTrim, kNoComment}) {
    EXPECT_FALSE(keepsWholeRecords(options));
  }
}

// The rewriting restated with strings, as a reference for the code, which
// copies fields many bytes at a time. Its trimming is restated as well, so
// that a fault in the trimming cannot hide in the expectation.
std::string referenceRewrite(const std::string& line, const RunOptions& options) {
  std::string out = "W ";
  std::size_t at = 2;
  for (std::size_t i = 0; i < 7; ++i) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) return line;
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos && i < 6) return line;
    if (end == std::string::npos) end = line.size();
    std::string field = line.substr(at, end - at);
    if (options.trimNumbers && (i == 2 || i == 3)) field = testing::referenceTrimCoordinate(field);
    if (options.trimNumbers && i == 6) field = testing::referenceTrimNumber(field);
    if (options.replaceDate && i == 4) field.assign(1, 'D');
    if (options.replaceTime && i == 5) field.assign(1, 'T');
    out += ' ';
    out += field;
    at = end;
  }
  out += options.dropComment ? std::string(1, '\n') : line.substr(at);
  return out;
}

TEST(RewriteWaypointRecord, AgreesWithReferenceOnFieldsOfEveryLength) {
  // Fields of 1 to 20 bytes, so that the space that ends them falls anywhere
  // in a word, runs of spaces, and lines that end close behind a field.
  testing::TestRandom random(7);
  const auto below = [&random](std::uint64_t bound) { return random.below(bound); };
  const std::string bytes = "ab09.-\t\xBA";
  const RunOptions optionSets[] = {kNone,     kMaximal, kMaximalNoComment, kDateTime, kDateOnly,
                                   kTimeOnly, kTrim};
  int composedSpacing = 0;
  for (int n = 0; n < 50000; ++n) {
    std::string text = "W";
    text.append(1 + below(3), ' ');
    const std::size_t fields = 5 + below(5);
    for (std::size_t i = 0; i < fields; ++i) {
      if (i > 0) text.append(1 + below(2), ' ');
      const bool number = i == 2 || i == 3 || i == 6;
      for (std::size_t length = 1 + below(20); length > 0; --length) {
        text += number && below(4) != 0 ? static_cast<char>('0' + below(2))
                                        : bytes[below(bytes.size())];
      }
      if (number && below(2) == 0) text.insert(text.size() - below(3), 1, '.');
      // Most coordinates in their form: a degree byte and a hemisphere letter.
      if ((i == 2 || i == 3) && below(4) != 0)
        text.append(1, "\xBA\xB0\xC2."[below(4)]).append(1, "NSEWx0"[below(6)]);
    }
    if (below(3) == 0) text.append(below(3), ' ');
    if (below(2) == 0) text += '\n';
    for (const RunOptions& options : optionSets) {
      // Exactly as long as they must be, so that reading or writing past them shows
      // under a sanitizer.
      testing::PaddedText line(text);
      std::vector<char> composed(composedCapacity(text.size()));
      ASSERT_EQ(rewriteWaypointRecord(line.text(), options, composed),
                referenceRewrite(text, options))
          << text;
    }
    // Such a record is copied rather than composed where the options keep it.
    testing::PaddedText line(text);
    if (spacingIsComposed(line.text())) {
      ++composedSpacing;
      ASSERT_EQ(referenceRewrite(text, kNone), text) << text;
    }
  }
  EXPECT_GT(composedSpacing, 100);
}

}  // namespace
}  // namespace dravnik

// What a run reports beside its counts: the header record that stopped the
// rewriting, and what made the output longer than the input. Both must come
// out the same whatever the read and block sizes, so that lines end and
// records break at every place a block or a read can.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filter/filter.h"
#include "filter/shortener.h"
#include "tests/memory_streams.h"
#include "tests/option_sets.h"

namespace dravnik {
namespace {

using testing::keepingSymbols;
using testing::MemorySink;
using testing::MemorySource;
using testing::withoutDescription;

// Reads of 1, 3 and 7 bytes and whole; blocks of 5 and 16 bytes, in which
// most lines are long and go in pieces or are held, and of the default size.
const std::size_t kPieces[] = {1, 3, 7, MemorySource::kNever};
const BlockSizes kBlocks[] = {{.read = 5, .write = 5}, {.read = 16, .write = 16}, {}};

// Runs input under options in every read and block size; calls check with
// each result and a text naming the sizes.
template <typename Check>
void forEverySplit(const std::string& input, const RunOptions& options, Check check) {
  // Four read sizes by three block sizes make twelve runs of each input. Source and sink are built
  // anew for each run, because a source read to its end has nothing left for the next and a sink
  // would still hold the earlier output.
  for (const std::size_t piece : kPieces) {
    for (const BlockSizes& blocks : kBlocks) {
      MemorySource source(input, piece);
      MemorySink sink;
      const FilterResult result = runFilterInBlocks(source, sink, options, blocks);
      // A fatal assertion returns from this function only. The remaining splits of this input are
      // then skipped, while the caller's loop goes on to its next case.
      ASSERT_EQ(result.status, FilterStatus::completed);
      // The text gives the read block size alone; the two small entries of kBlocks use the same
      // number for writing.
      check(result, sink.written,
            "reads of " + std::to_string(piece) + ", blocks of " + std::to_string(blocks.read));
    }
  }
}

// Built from pointer and length, so that only the bytes the report claims to show are compared,
// whatever lies after them in the buffer.
std::string shownOf(const RewriteStop& stop) { return {stop.shown.data(), stop.shownLength}; }

// The literal is broken after the second \xBA because a hex escape takes in every hex digit that
// follows: the E would become part of it, whereas the N after the first cannot. The record has all
// seven fields, P1 to 1400.000000, and then a description. These strings must stay above the
// tables that copy them, since objects in one file are initialised in the order of their
// definition.
const std::string kWaypoint =
    "W  P1 A 46.50\xBAN 11.0\xBA"
    "E 27-MAR-62 00:00:00 1400.000000 Gipfel\r\n";
const std::string kSymbol = "w Waypoint,0,0.0\r\n";
// 300 bytes exceed both small block sizes and the 80 bytes a report shows. The parentheses matter:
// braces would make a string of two characters.
const std::string kLong(300, 'x');

// One input with the report expected from it. The last three members have defaults, so that rows
// name them only where a field is cut, spaces are left out or the line end is to blame.
struct StopCase {
  const char* what;
  std::string input;
  RunOptions options;
  RewriteStopReason reason;
  std::uint64_t line;
  // The record up to the end of its first field, which a space ends but a tab or a lone CR does
  // not: "U  3 m" gives "U  3". The line end is not part of it.
  std::string shown;
  // Whether the field itself lost bytes to the limit, not whether the line goes on. "G  " and 77
  // letters fill the 80 bytes exactly and give false; with 100 letters, 77 are shown and this is
  // true.
  bool shownCut = false;
  // The spaces between letter and field are shown all together or not at all. Eight are shown and
  // this stays 0; nine give "U0" and the count 9.
  std::uint64_t spacesLeftOut = 0;
  // Set where the field would have passed but for its line end: "G  WGS" passes at the end of the
  // input and fails before CR LF. "G  WGS84" and "U  0" fail by themselves and leave it false.
  bool failedByLineEnd = false;
};

const StopCase kStops[] = {
    {"no header at all", kWaypoint + kSymbol + kWaypoint, {}, RewriteStopReason::none, 0, ""},
    {"headers that allow the rewriting",
     "G  WGS 84\r\nU  1\r\n" + kWaypoint,
     {},
     RewriteStopReason::none,
     0,
     ""},
    {"a datum other than WGS 84",
     "G  Potsdam Rauenberg\r\n" + kWaypoint,
     {},
     RewriteStopReason::datumNotWgs,
     1,
     "G  Potsdam"},
    {"the unit 0",
     "G  WGS 84\r\nU  0\r\n" + kWaypoint,
     {},
     RewriteStopReason::unitNotDegrees,
     2,
     "U  0"},
    {"a header after some waypoints",
     kWaypoint + kWaypoint + kWaypoint + "G  NAD27\r\n",
     {},
     RewriteStopReason::datumNotWgs,
     4,
     "G  NAD27"},
    {"only the first header that stops counts",
     "U  2\r\nG  NAD27\r\n",
     {},
     RewriteStopReason::unitNotDegrees,
     1,
     "U  2"},
    {"lone line feeds",
     "W  a\nw b\n\nG  WGS84\n",
     {},
     RewriteStopReason::datumNotWgs,
     4,
     "G  WGS84"},
    {"after dropped symbol records",
     kSymbol + kSymbol + kWaypoint + kSymbol + "U  3 m\r\n",
     {},
     RewriteStopReason::unitNotDegrees,
     5,
     "U  3"},
    {"after symbol records kept", kSymbol + kSymbol + "U  3\r\n", keepingSymbols(),
     RewriteStopReason::unitNotDegrees, 3, "U  3"},
    {"after a long waypoint line in pieces",
     "W  " + kLong + " A 1.0\xBAN 2.0\xBA" + "E d t 3.0 " + kLong + "\r\nU  0\r\n",
     withoutDescription(), RewriteStopReason::unitNotDegrees, 2, "U  0"},
    {"after a long line of another kind, and lines of any length",
     kLong + "\r\n\r\nx\n" + kLong + "\nG  ED50\r\n",
     {},
     RewriteStopReason::datumNotWgs,
     5,
     "G  ED50"},
    {"the last line, without a line end",
     "x\r\nU  0",
     {},
     RewriteStopReason::unitNotDegrees,
     2,
     "U  0"},
    {"the first field is all that is shown, with a tab and a lone CR in it",
     "G  a\tb\r c d\r\n",
     {},
     RewriteStopReason::datumNotWgs,
     1,
     "G  a\tb\r"},
    {"a datum record of spaces only",
     "x\r\nG   \r\n",
     {},
     RewriteStopReason::datumNotWgs,
     2,
     "G   "},
    {"a header longer than the read buffer, held whole, its first field cut",
     "x\r\nG  " + kLong + " WGS\r\n" + kWaypoint,
     {},
     RewriteStopReason::datumNotWgs,
     2,
     "G  " + kLong.substr(0, RewriteStop::kShownBytes - 3),
     true},
    {"the first 80 bytes of a long datum are shown",
     "G  " + std::string(100, 'x') + "\r\n",
     {},
     RewriteStopReason::datumNotWgs,
     1,
     "G  " + std::string(77, 'x'),
     true},
    {"a datum of exactly the 80 bytes shown is not cut",
     "G  " + std::string(77, 'x') + "\r\n",
     {},
     RewriteStopReason::datumNotWgs,
     1,
     "G  " + std::string(77, 'x')},
    {"WGS at the line end: the check takes the line end for part of the field",
     "G  WGS\r\n" + kWaypoint,
     {},
     RewriteStopReason::datumNotWgs,
     1,
     "G  WGS",
     false,
     0,
     true},
    {"WGS at the end of the input is WGS", "x\r\nG  WGS", {}, RewriteStopReason::none, 0, ""},
    {"eight spaces before the field are shown",
     "U" + std::string(8, ' ') + "0\r\n",
     {},
     RewriteStopReason::unitNotDegrees,
     1,
     "U" + std::string(8, ' ') + "0"},
    {"more spaces before the field are counted, not shown",
     "U" + std::string(9, ' ') + "0 m\r\n",
     {},
     RewriteStopReason::unitNotDegrees,
     1,
     "U0",
     false,
     9},
    {"a datum whose field starts after 300,000 spaces, held whole",
     "x\r\nG" + std::string(300'000, ' ') + "Potsdam\r\n" + kWaypoint,
     {},
     RewriteStopReason::datumNotWgs,
     2,
     "GPotsdam",
     false,
     300'000},
    {"a unit record of spaces only, to its line end",
     "U" + std::string(20, ' ') + "\r\n",
     {},
     RewriteStopReason::unitNotDegrees,
     1,
     "U",
     false,
     20},
    {"a header longer than the read buffer, its first field short",
     "x\r\n\r\nU  0 " + kLong + "\r\n",
     {},
     RewriteStopReason::unitNotDegrees,
     3,
     "U  0"},
};

TEST(RunReport, TheHeaderThatStoppedTheRewriting) {
  for (const StopCase& c : kStops) {
    forEverySplit(c.input, c.options,
                  [&c](const FilterResult& result, const std::string&, const std::string& split) {
                    const RewriteStop& stop = result.stop;
                    // Expectations rather than assertions, so that one wrong member does not hide
                    // the others; the row's name and the split tell which run failed.
                    EXPECT_EQ(stop.reason, c.reason) << c.what << ", " << split;
                    EXPECT_EQ(stop.line, c.line) << c.what << ", " << split;
                    EXPECT_EQ(shownOf(stop), c.shown) << c.what << ", " << split;
                    EXPECT_EQ(stop.shownCut, c.shownCut) << c.what << ", " << split;
                    EXPECT_EQ(stop.spacesLeftOut, c.spacesLeftOut) << c.what << ", " << split;
                    EXPECT_EQ(stop.failedByLineEnd, c.failedByLineEnd) << c.what << ", " << split;
                  });
  }
}

// A read failure after the header still reports it, as it reports the counts.
TEST(RunReport, StopIsReportedWhenTheReadFails) {
  const std::string input = "x\r\nU  0\r\n" + kWaypoint;
  // The waypoint is 62 bytes long and the two lines before it 9, so the failure is set at byte 68
  // of 71: well after the header's line end, inside the waypoint's description.
  MemorySource source(input, MemorySource::kNever, input.size() - 3);
  MemorySink sink;
  const FilterResult result = runFilterInBlocks(source, sink, {}, {});
  EXPECT_EQ(result.status, FilterStatus::readFailed);
  EXPECT_EQ(result.stop.reason, RewriteStopReason::unitNotDegrees);
  EXPECT_EQ(result.stop.line, 2u);
}

struct GrowthCase {
  const char* what;
  std::string input;
  RunOptions options;
  // The three counts in the order given above the table, each counting occurrences, not bytes.
  GrowthCauses growth;
};

// lineFeedsWidened, spacesAdded, lineEndsAdded.
const GrowthCase kGrowth[] = {
    {"CR LF throughout",
     "G  WGS 84\r\nU  1\r\n" + kWaypoint + kSymbol,
     withoutDescription(),
     {0, 0, 0}},
    {"lone line feeds", "G  WGS 84\nU  1\nx\ny", {}, {3, 0, 0}},
    {"lone line feeds of dropped symbol records are not written",
     "W  a\nw b\nw c\nd\n",
     {},
     {2, 0, 0}},
    {"lone line feeds of symbol records kept", "W  a\nw b\nw c\nd\n", keepingSymbols(), {4, 0, 0}},
    {"line ends mixed", "a\r\nb\nw s\nw t\r\nc\r\n\n", {}, {2, 0, 0}},
    {"line ends mixed, symbol records too long for a block",
     "a\nw " + kLong + "\r\nw " + kLong + "\nb\n",
     {},
     {2, 0, 0}},
    {"one space after the W",
     "W P1 A 1.0\xBAN 2.0\xBA" + std::string("E d t 3.0 x\r\n"),
     {},
     {0, 1, 0}},
    {"one space after the W, rewriting stopped", "U  0\r\nW P1 A 1 2 d t 3\r\n", {}, {0, 0, 0}},
    {"one space after the W and fewer than seven fields", "W P1 A 1 2 d t\r\n", {}, {0, 0, 0}},
    {"one space after the W in a record too long for a block",
     "W " + kLong + " A 1 2 d t 3 " + kLong + "\r\n",
     withoutDescription(),
     {0, 1, 0}},
    {"-c: the seventh field runs to the line end",
     "W  a b c d e f 1.50\r\nx\r\n",
     withoutDescription(),
     {0, 0, 1}},
    {"-c: the same in a record too long for a block",
     "W  a b c d e f " + kLong + "\r\n",
     withoutDescription(),
     {0, 0, 1}},
    {"-c: the last line has no line end",
     "W  a b c d e f 1.50 Gipfel",
     withoutDescription(),
     {0, 0, 1}},
    {"-c: the last line ends in its seventh field",
     "x\nW  a b c d e f 1.50",
     withoutDescription(),
     {1, 0, 1}},
    {"-c: a description and a line end",
     "W  a b c d e f 1.50 Gipfel\r\n",
     withoutDescription(),
     {0, 0, 0}},
    {"without -c, no line end is added", "W  a b c d e f 1.50", {}, {0, 0, 0}},
    {"every cause at once", "W a b c d e f 1.50\n", withoutDescription(), {1, 1, 1}},
    {"bytes after the end mark in the same read count nowhere", "a\nb\n\x1Axyz", {}, {2, 0, 0}},
    {"three spaces after the W in a record longer than any block add none",
     "W   " + std::string(300'000, 'x') + " A 1 2 d t 3\r\n",
     {},
     {0, 0, 0}},
};

// The bytes out beyond the bytes in that the causes account for; what else
// changes can only shorten a line.
std::int64_t growthInBytes(const GrowthCauses& growth) {
  // A widened line feed gains a CR and an added space is one byte, but an added line end is CR LF
  // and weighs two. The row with every cause, {1, 1, 1}, thus allows 1 + 1 + 2 = 4 bytes.
  return static_cast<std::int64_t>(growth.lineFeedsWidened + growth.spacesAdded +
                                   2 * growth.lineEndsAdded);
}

TEST(RunReport, WhatMadeTheOutputLonger) {
  for (const GrowthCase& c : kGrowth) {
    forEverySplit(
        c.input, c.options,
        [&c](const FilterResult& result, const std::string& output, const std::string& split) {
          const GrowthCauses& growth = result.growth;
          // Each cause is compared by itself, as a sum could hide one counted in place of another.
          // Only line feeds that are written count: "W  a\nw b\nw c\nd\n" has four, of which two
          // go with their dropped records.
          EXPECT_EQ(growth.lineFeedsWidened, c.growth.lineFeedsWidened) << c.what << ", " << split;
          // Nothing is counted for a waypoint that is not rewritten, be it that a header stopped
          // the rewriting or that the record has only six fields.
          EXPECT_EQ(growth.spacesAdded, c.growth.spacesAdded) << c.what << ", " << split;
          // With descriptions removed, a record with a description and a line end counts 0. It
          // counts 1 if its seventh field runs to the line end, or if the input ends without one.
          EXPECT_EQ(growth.lineEndsAdded, c.growth.lineEndsAdded) << c.what << ", " << split;
          // Both sizes are made signed before the subtraction: dropped records can leave the
          // output shorter than the input, and an unsigned difference would wrap to a huge number.
          // For the same reason the growth is an upper bound here, not an exact value.
          EXPECT_LE(
              static_cast<std::int64_t>(output.size()) - static_cast<std::int64_t>(c.input.size()),
              growthInBytes(growth))
              << c.what << ", " << split;
        });
  }
}

// The file of the issue: a unit record that stops the rewriting, LF line
// ends; the output is longer by its line ends alone.
TEST(RunReport, AFileThatGrowsByItsLineEnds) {
  const std::string input = "G  WGS 84\nU  0\nW  P1 A 1 2 d t 3 x\nw s\n";
  forEverySplit(
      input, withoutDescription(),
      [&input](const FilterResult& result, const std::string& output, const std::string& split) {
        EXPECT_EQ(result.stop.reason, RewriteStopReason::unitNotDegrees) << split;
        EXPECT_EQ(result.stop.line, 2u) << split;
        EXPECT_EQ(result.growth.lineFeedsWidened, 4u) << split;
        // Equality holds here because nothing is shortened once the unit record has stopped the
        // rewriting: the description x and the symbol record w s both stay, though the options
        // would remove the one and the default drops the other. Four line feeds give four bytes.
        EXPECT_EQ(output.size(), input.size() + 4) << split;
      });
}

// A run that fails reports no growth, for no output is given; the header
// that stopped the rewriting is reported however the run ended.
TEST(RunReport, AFailedRunReportsNoGrowthButItsStop) {
  struct Case {
    const char* what;
    std::string input;
    std::size_t readFailsAfter;
    // MemorySource::kNever serves here too, as a capacity that is not reached.
    std::size_t sinkCapacity;
    FilterStatus status;
    RewriteStopReason stop;
  };
  const std::string stopped = "U  0\r\nW  P1 A 1 2 d t 3\r\n";
  // In the first two rows a line feed comes before the failure, so a count kept from the
  // unfinished run would show. In the third the sink takes 8 bytes, more than the 6 of the unit
  // record and fewer than both lines, so writing fails after the header that stops.
  const Case cases[] = {
      {"a read failure", "a\nb\n", 3, MemorySource::kNever, FilterStatus::readFailed,
       RewriteStopReason::none},
      {"a write failure", "a\nb\n", MemorySource::kNever, 2, FilterStatus::writeFailed,
       RewriteStopReason::none},
      {"a write failure after a stop", stopped, MemorySource::kNever, 8, FilterStatus::writeFailed,
       RewriteStopReason::unitNotDegrees},
  };
  for (const Case& c : cases) {
    // forEverySplit cannot serve here, as it asserts that the run completed. Only the block sizes
    // vary; the source has no limit on the size of a read.
    for (const BlockSizes& blocks : kBlocks) {
      MemorySource source(c.input, MemorySource::kNever, c.readFailsAfter);
      MemorySink sink(c.sinkCapacity);
      const FilterResult result = runFilterInBlocks(source, sink, {}, blocks);
      EXPECT_EQ(result.status, c.status) << c.what;
      // Counts cannot be negative, so a sum of zero means that each of the three is zero.
      EXPECT_EQ(
          result.growth.lineFeedsWidened + result.growth.spacesAdded + result.growth.lineEndsAdded,
          0u)
          << c.what;
      EXPECT_EQ(result.stop.reason, c.stop) << c.what;
    }
  }
}

}  // namespace
}  // namespace dravnik

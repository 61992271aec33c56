// What XCSoar loads from small files. Every expected count and dropped line
// here is what XCSoar itself (ReadWaypointFile at 1c687d21) gave on the same
// bytes; where XCSoar hangs or refuses the file, the dropped line is the one
// that makes it do so.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "readers/reader_test_support.h"
#include "readers/readers.h"
#include "readers/xcsoar_rules.h"

namespace dravnik::readers {
namespace {

using test_support::outcomeOf;

using namespace std::string_literals;

constexpr std::size_t kNone = Drop::kNone;

// The tables fill this aggregate by position. loaded and dropLine have the same type, so swapping
// them would still compile and would silently change what the rows expect.
struct Case {
  const char* what;
  // A std::string, so that a file can hold NUL bytes. Rows with a NUL need the s suffix on that
  // literal; without it the conversion would stop at the NUL and the row would test a shorter
  // file.
  std::string file;
  // Counts the waypoints of the whole file and can be above 0 beside a drop. A skipped line leaves
  // the good ones around it, a reading that ends early keeps those before it, and a hang leaves 0.
  std::uint64_t loaded;
  std::uint64_t dropLine;
  std::size_t rule;
};

// Uses EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. The text in
// what is the only thing that tells which row failed.
void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome outcome = outcomeOf(Program::xcsoar, c.file);
    EXPECT_EQ(outcome.loaded, c.loaded) << c.what;
    EXPECT_EQ(outcome.firstDrop.line, c.dropLine) << c.what;
    EXPECT_EQ(outcome.firstDrop.rule, c.rule) << c.what;
  }
}

const std::string kHeader = "G  WGS 84\n";
// The literal is split before "E" because a hex escape takes every hex digit that follows it, and
// E is one. Placed after a bad line, this record tells a skip from a stop: it adds 1 to the count
// only if the reading went on. Its 0xBA bytes lie in the coordinates, not in the name or
// description, so they do not move the charset converter to Latin-1.
const std::string kGood =
    "W  OK A 46.5\xBAN 11.5\xBA"
    "E 27-MAR-62 00:00:00 1260.000000 Desc\n";

TEST(XcsoarReading, NeedsTheDatumRecordFirstOrAfterAnEncodingRecord) {
  // A bad header loads nothing, even with good records behind it. The drop names the line where
  // the datum record was missed: 1 when the first line is neither record, 2 when an accepted B
  // line is followed by something else. A lone B line reports 1, as there is no second line to
  // name. The B line may hold 4086 bytes before its LF: "B " and 4084 fillers pass, one filler
  // more fails.
  expectAll({
      {"first line G", kHeader + kGood, 1, 0, kNone},
      {"more after the datum", "G  WGS 842\n" + kGood, 1, 0, kNone},
      {"B line then G", "B  UTF-8\r\nG  WGS 84\r\n" + kGood, 1, 0, kNone},
      {"B line of 4086 bytes", "B " + std::string(4084, 'x') + "\nG  WGS 84\n" + kGood, 1, 0,
       kNone},
      {"B line of 4087 bytes", "B " + std::string(4085, 'x') + "\nG  WGS 84\n" + kGood, 0, 1,
       kXcsoarHeader},
      {"B without space", "B\nG  WGS 84\n" + kGood, 0, 1, kXcsoarHeader},
      {"B then no G", "B  UTF-8\nW  X A 1N 2E D T 1\n" + kGood, 0, 2, kXcsoarHeader},
      {"only a B line", "B  UTF-8\n", 0, 1, kXcsoarHeader},
      {"BOM before G", "\xEF\xBB\xBF" + kHeader + kGood, 0, 1, kXcsoarHeader},
      {"blank line first", "\n" + kHeader + kGood, 0, 1, kXcsoarHeader},
      {"one space in G", "G WGS 84\n" + kGood, 0, 1, kXcsoarHeader},
      {"no header", kGood + kGood, 0, 1, kXcsoarHeader},
      {"empty file", "", 0, 0, kNone},
  });
}

TEST(XcsoarReading, SkipsWaypointLinesItCannotParseAndReadsOn) {
  expectAll({
      {"name without space after", kHeader + "W  NAME\n" + kGood, 1, 2, kXcsoarNameEnd},
      {"W alone", kHeader + "W \n" + kGood, 1, 2, kXcsoarNameEnd},
      {"W then tab", kHeader + "W\tN A 1N 2E D T 1\n" + kGood, 2, 0, kNone},
      {"W without space loads", kHeader + "WN A 1N 2E D T 1\n", 1, 0, kNone},
      {"no A", kHeader + "W  N 46.5N 11.5E D T 1\n", 0, 2, kXcsoarLocationMarker},
      {"lowercase a", kHeader + "W  N a 46.5N 11.5E D T 1\n", 0, 2, kXcsoarLocationMarker},
      {"A glued to the latitude", kHeader + "W  N A46.5N 11.5E D T 1\n", 1, 0, kNone},
      {"latitude not a number", kHeader + "W  N A N46.5 11.5E D T 1\n", 0, 2,
       kXcsoarLatitudeNumber},
      {"latitude a lone point", kHeader + "W  N A .N 11.5E D T 1\n", 0, 2, kXcsoarLatitudeNumber},
      {"latitude without hemisphere", kHeader + "W  N A 46.5 11.5E D T 1\n", 0, 2,
       kXcsoarLatitudeHemisphere},
      {"longitude missing", kHeader + "W  N A 46.5N\n", 0, 2, kXcsoarLongitudeNumber},
      {"longitude without hemisphere", kHeader + "W  N A 46.5N 11.5 D T 1\n", 0, 2,
       kXcsoarLongitudeHemisphere},
      {"date and time only", kHeader + "W  N A 46.5N 11.5E 27-MAR-62 00:00:00\n", 0, 2,
       kXcsoarDateAndTime},
      {"D T and a space", kHeader + "W  N A 46.5N 11.5E D T \n", 1, 0, kNone},
      {"D and two spaces", kHeader + "W  N A 46.5N 11.5E D  T\n", 1, 0, kNone},
      {"no altitude but a description", kHeader + "W  N A 46.5N 11.5E D T Desc\n", 1, 0, kNone},
      {"first drop kept", kHeader + "W  A\n" + kGood + "W  B\n", 1, 2, kXcsoarNameEnd},
  });
}

// strtod() reads the number; the hemisphere is any of NnEeSsWw between its
// end and the next space.
TEST(XcsoarReading, ReadsCoordinatesAsStrtodAndTheHemisphereScanDo) {
  // What strtod() consumes is gone for the hemisphere scan. "46.5e5" is a whole number and leaves
  // no letter, but in "46.5e" no digit follows, so the number ends at 46.5 and the e serves as the
  // hemisphere. "0x1E" reads as 30 with the E used up; "0xN" reads as 0 and the scan passes the x
  // to reach N. In the tab row the latitude's scan runs over the tab and takes the longitude's E,
  // so the longitude is sought at "D".
  expectAll({
      {"tab before latitude", kHeader + "W  N A \t46.5N 11.5E D T 1\n", 1, 0, kNone},
      {"degree bytes before the letter", kHeader + "W  N A 46.5\xC2\xB0S 11.5\xB0W D T 1\n", 1, 0,
       kNone},
      {"e that is no exponent", kHeader + "W  N A 46.5e 11.5E D T 1\n", 1, 0, kNone},
      {"exponent eats the e", kHeader + "W  N A 46.5e5 11.5E D T 1\n", 0, 2,
       kXcsoarLatitudeHemisphere},
      {"hex digit eats the E", kHeader + "W  N A 0x1E 11.5E D T 1\n", 0, 2,
       kXcsoarLatitudeHemisphere},
      {"0x alone reads 0", kHeader + "W  N A 0xN 11.5E D T 1\n", 1, 0, kNone},
      {"deg holds an e", kHeader + "W  N A 46.5deg 11.5deg D T 1\n", 1, 0, kNone},
      {"infinity eats its letters", kHeader + "W  N A infinity 11.5E D T 1\n", 0, 2,
       kXcsoarLatitudeHemisphere},
      {"inf then N", kHeader + "W  N A infN 11.5E D T 1\n", 1, 0, kNone},
      {"tab does not end the scan", kHeader + "W  N A 46.5\t11.5E D T 1\n", 0, 2,
       kXcsoarLongitudeNumber},
  });
}

TEST(XcsoarReading, ReadsUtmAfterAUnitRecordOfZeroForTheRestOfTheFile) {
  const std::string utm = kHeader + "U  0\n";
  expectAll({
      {"UTM", utm + "W  N 32U 409312 5656398 D T 488\n", 1, 0, kNone},
      {"U  1 does not undo it", utm + "U  1\nW  N 32U 409312 5656398 D T 488\nW  N A 1N 2E D T 1\n",
       1, 5, kXcsoarUtmZone},
      {"a second U  0 keeps it", utm + "U  0\nW  N 32U 409312 5656398 D T 488\n", 1, 0, kNone},
      {"U  01 is UTM too", kHeader + "U  01\nW  N 32U 409312 5656398 D T 488\n", 1, 0, kNone},
      {"no zone", utm + "W  N U 409312 5656398 D T 488\n", 0, 3, kXcsoarUtmZone},
      {"zone letter a space", utm + "W  N 32 409312 5656398 D T 488\n", 1, 0, kNone},
      {"two zone letters", utm + "W  N 32UU 409312 5656398 D T 488\n", 0, 3, kXcsoarUtmEasting},
      {"tab after the easting", utm + "W  N 32U 409312\t5656398 D T 488\n", 0, 3,
       kXcsoarUtmEasting},
      {"northing at the line end", utm + "W  N 32U 409312 5656398\n", 0, 3, kXcsoarUtmNorthing},
      {"decimal northing", utm + "W  N 32U 409312 5656398.5 D T 488\n", 0, 3, kXcsoarUtmNorthing},
      {"line ends after the zone", utm + "W  N 32\nW  N 32U 409312 5656398 D T 488\n", 1, 3,
       kXcsoarUtmEasting},
      {"a NUL after the zone is read past", utm + "W  N 32\0 409312 5656398 D T 488\n"s, 1, 0,
       kNone},
  });
}

TEST(XcsoarReading, SeesLinesAsCStringsWithOneCarriageReturnCut) {
  // A CR that stays in the line is not a space, so it cannot end the time. "D T\r\r\n" is cut to
  // "D T\r" and fails, as does "D T\r" at the end of a file without LF, where no CR is cut. With a
  // lone CR in the middle, the text after it belongs to the first record's rest, hence one
  // waypoint and not two.
  expectAll({
      {"CR LF", "G  WGS 84\r\nW  N A 1N 2E D T 1\r\n", 1, 0, kNone},
      {"lone CR ends no line", kHeader + "W  N A 1N 2E D T 1\rW  M A 1N 2E D T 1\n", 1, 0, kNone},
      {"two CRs leave one", kHeader + "W  N A 46.5N 11.5E D T\r\r\n", 0, 2, kXcsoarDateAndTime},
      {"NUL ends the line", kHeader + "W  N A 1N 2E D\0 T 1\n"s + kGood, 1, 2, kXcsoarDateAndTime},
      {"last line without LF keeps its CR", kHeader + "W  N A 46.5N 11.5E D T\r", 0, 2,
       kXcsoarDateAndTime},
  });
}

// BufferedReader holds a line and its LF in 512 KiB; a longer line ends the
// reading, and the waypoints before it stay.
TEST(XcsoarReading, StopsAtALineOf512KiB) {
  const std::string first = kHeader + "W  A A 1N 2E D T 1 x\n";
  // Loads only if the reading got past the long line: the count is then 3 instead of 1.
  const std::string last = "W  B A 1N 2E D T 1 x\n";
  // length counts the whole line without its LF. It must be at least the 19 bytes of head, or the
  // subtraction wraps around to a huge size.
  const auto record = [](std::size_t length) {
    const std::string head = "W  L A 1N 2E D T 1 ";
    return head + std::string(length - head.size(), 'x');
  };
  const auto symbol = [](std::size_t length) { return "w  " + std::string(length - 3, 'x'); };
  // 512 KiB are 524288 bytes. A record of 524287 and its LF just fit; a CR before the LF makes
  // 524289 and ends the reading. The row of 70000 bytes lies past 65536, so a smaller line buffer
  // in the reader would show.
  expectAll({
      {"record of 524287 bytes", first + record(524287) + "\n" + last, 3, 0, kNone},
      {"record of 524288 bytes", first + record(524288) + "\n" + last, 1, 3, kXcsoarLineLength},
      {"CR counts", first + record(524287) + "\r\n" + last, 1, 3, kXcsoarLineLength},
      {"last line without LF", first + record(524288), 1, 3, kXcsoarLineLength},
      {"a long symbol record", first + symbol(524288) + "\n" + last, 1, 4, kXcsoarLineLength},
      {"a line past 64 KiB", first + record(70000) + "\n" + last, 3, 0, kNone},
  });
}

// Names and descriptions go through a converter that guesses the charset:
// UTF-8 once a field began with a BOM, Latin-1 once a field was no valid
// UTF-8. A field it cannot convert ends the reading.
TEST(XcsoarReading, EndsAtAFieldTheCharsetConverterRefuses) {
  // The converter's state carries over from record to record, so the order of the lines in each
  // row matters. The same UTF-8 name loads before a Latin-1 field and ends the reading after one.
  // The first mark wins: a BOM that comes after Latin-1 does not switch back, and all four records
  // load. A line dropped for its date and time leaves the state alone, although its name holds
  // 0xE9, which is why the UTF-8 name behind it still loads.
  expectAll({
      {"Latin-1 description", kHeader + "W  N A 1N 2E D T 1 Caf\xE9\n" + kGood, 2, 0, kNone},
      {"description of one Latin-1 byte", kHeader + "W  N A 1N 2E D T 1 \xE9\n" + kGood, 0, 2,
       kXcsoarLatin1Field},
      {"name of Latin-1 bytes", kHeader + "W  \xC4\xD6 A 1N 2E D T 1 x\n" + kGood, 0, 2,
       kXcsoarLatin1Field},
      {"UTF-8 name before any Latin-1", kHeader + "W  \xC3\xA9 A 1N 2E D T 1 x\n" + kGood, 2, 0,
       kNone},
      {"UTF-8 name after Latin-1",
       kHeader + "W  N A 1N 2E D T 1 Caf\xE9\nW  \xC3\xA9 A 1N 2E D T 1 x\n" + kGood, 1, 3,
       kXcsoarLatin1Field},
      {"BOM in a name, then Latin-1",
       kHeader + "W  \xEF\xBB\xBFN A 1N 2E D T 1 x\nW  N A 1N 2E D T 1 Caf\xE9\n" + kGood, 1, 3,
       kXcsoarUtf8AfterBom},
      {"BOM right after the altitude",
       kHeader + "W  N A 1N 2E D T 1\xEF\xBB\xBFx\nW  Caf\xE9 A 1N 2E D T 1 x\n" + kGood, 1, 3,
       kXcsoarUtf8AfterBom},
      {"BOM after Latin-1 is Latin-1",
       kHeader + "W  N A 1N 2E D T 1 Caf\xE9\nW  \xEF\xBB\xBFN A 1N 2E D T 1 x\n" +
           "W  Caf\xE9 A 1N 2E D T 1 x\n" + kGood,
       4, 0, kNone},
      {"the CR before the LF is not part of the field",
       kHeader + "W  N A 1N 2E D T 1 \xE9\r\n" + kGood, 0, 2, kXcsoarLatin1Field},
      {"a last line keeps its CR", kHeader + kGood + "W  N A 1N 2E D T 1 \xE9\r", 2, 0, kNone},
      {"a dropped line converts nothing",
       kHeader + "W  \xE9 A 1N 2E\nW  \xC3\xA9 A 1N 2E D T 1 x\n", 1, 2, kXcsoarDateAndTime},
  });
}

// Angle::AsDelta() loops forever on a NaN: at once for a NaN longitude, in
// Waypoints::Optimise() after the reading for a loaded NaN latitude or an
// infinite longitude. An infinite latitude is capped at 90 degrees.
TEST(XcsoarReading, HangsOnALocationThatIsNoNumber) {
  const std::string start = kHeader + kGood;
  expectAll({
      {"infinite latitude", start + "W  N A infN 2E D T 1\n", 2, 0, kNone},
      {"NaN latitude", start + "W  N A nanN 2E D T 1\n" + kGood, 0, 3, kXcsoarLocationNumber},
      {"NaN latitude in a dropped line", start + "W  N A nanN 2E D\n" + kGood, 2, 3,
       kXcsoarDateAndTime},
      {"NaN longitude", start + "W  N A 1N nanE D\n" + kGood, 0, 3, kXcsoarLocationNumber},
      {"NaN longitude without hemisphere", start + "W  N A 1N nan D\n" + kGood, 2, 3,
       kXcsoarLongitudeHemisphere},
      {"longitude overflows", start + "W  N A 1N 1e309E D T 1\n", 0, 3, kXcsoarLocationNumber},
      {"longitude DBL_MAX", start + "W  N A 1N 1.7976931348623157e308E D T 1\n", 2, 0, kNone},
      {"longitude rounds to infinity", start + "W  N A 1N 1.7976931348623159e308E D T 1\n", 0, 3,
       kXcsoarLocationNumber},
      {"hex longitude below the threshold", start + "W  N A 1N 0x1.fffffffffffff7ffp1023E D T 1\n",
       2, 0, kNone},
      {"hex longitude at the threshold", start + "W  N A 1N 0x1.fffffffffffff8p1023E D T 1\n", 0, 3,
       kXcsoarLocationNumber},
      {"tiny longitude", start + "W  N A 1N 1e-400E D T 1\n", 2, 0, kNone},
      {"after an earlier drop", start + "W  X\nW  N A nanN 2E D T 1\n", 0, 4,
       kXcsoarLocationNumber},
  });
}

// The usual record is decided in one pass (xcsoar_usual_record.h); each
// line here stands where that pass hands over to the full reading, or just
// short of it.
TEST(XcsoarReading, DecidesTheUsualRecordAsTheFullReadingDoes) {
  // With its defaults this gives a record of the usual form, 28 bytes before the LF. A row then
  // changes one part, so that a wrong result points at that part.
  const auto record = [](const std::string& latitude = "46.5\xBAN",
                         const std::string& longitude =
                             "11.5\xBA"
                             "E",
                         const std::string& name = "N", const std::string& rest = "D T 1 x") {
    return "W  " + name + " A " + latitude + " " + longitude + " " + rest + "\n";
  };
  // Kept as a string of its own so that a following "E" can be appended without becoming part of
  // the hex escape.
  const std::string degree = "\xBA";
  const std::string latitude = "46.5" + degree + "N";
  const std::string longitude = "11.5" + degree + "E";
  // length counts the line without its LF. head has 28 bytes with its LF; the LF is taken off,
  // length - 27 fillers are added and a new LF is put behind them, so padded(256) gets 229. The
  // rows of 256 and 257 bytes stand on either side of the size given to PaddedLine in UsualRecord.
  const auto padded = [&](std::size_t length) {
    const std::string head = record(latitude, longitude, "N", "D T 1 ");
    return head.substr(0, head.size() - 1) + std::string(length + 1 - head.size(), 'x') + "\n";
  };
  // As a second line this shows whether the first one moved the converter to Latin-1: it is
  // refused if so and loads if not. A fast pass that accepted a Latin-1 field without noting it
  // would be caught here.
  const std::string utf8Name = record(latitude, longitude, "\xC3\xA9");
  // The longitude of 230 digits keeps its line at 254 bytes, within the pass's limit, and its
  // value far below the largest double. The last two rows put a short record after a longer one:
  // the pass works on a copy of the line, and bytes left from the line before could supply the
  // space that is missing after the time.
  expectAll({
      {"usual", kHeader + record(), 1, 0, kNone},
      {"256 bytes", kHeader + padded(256), 1, 0, kNone},
      {"257 bytes", kHeader + padded(257), 1, 0, kNone},
      {"degree signs in UTF-8",
       kHeader + record("46.5\xC2\xB0N",
                        "11.5\xC2\xB0"
                        "E"),
       1, 0, kNone},
      {"letter glued to the number", kHeader + record("46.5N", "11.5E"), 1, 0, kNone},
      {"two letters", kHeader + record(latitude + "E"), 1, 0, kNone},
      {"letter, then degree sign", kHeader + record("46.5N" + degree), 1, 0, kNone},
      {"no letter", kHeader + record("46.5" + degree), 0, 2, kXcsoarLatitudeHemisphere},
      {"no hemisphere letter", kHeader + record("46.5" + degree + "X"), 0, 2,
       kXcsoarLatitudeHemisphere},
      {"exponent, then letter", kHeader + record("46.5e5N"), 1, 0, kNone},
      {"exponent, then space", kHeader + record("46.5e5"), 0, 2, kXcsoarLatitudeHemisphere},
      {"signed exponent", kHeader + record("46.5E-5" + degree + "N"), 1, 0, kNone},
      {"e, then letter", kHeader + record("46.5eN"), 1, 0, kNone},
      {"plus sign", kHeader + record("+" + latitude), 1, 0, kNone},
      {"hexadecimal", kHeader + record("0x1" + degree + "N"), 1, 0, kNone},
      {"hexadecimal digit eats the letter", kHeader + record(latitude, "0x1E"), 0, 2,
       kXcsoarLongitudeHemisphere},
      {"point first", kHeader + record(".5" + degree + "N"), 1, 0, kNone},
      {"longitude of 230 digits", kHeader + record(latitude, std::string(230, '9') + degree + "E"),
       1, 0, kNone},
      {"NUL in the latitude", kHeader + record("46.5\0"s + degree + "N"), 0, 2,
       kXcsoarLatitudeHemisphere},
      {"tab before the longitude", kHeader + record(latitude, "\t" + longitude), 1, 0, kNone},
      {"two spaces before the longitude", kHeader + record(latitude, " " + longitude), 1, 0, kNone},
      {"spaces around A", kHeader + "W  N   A   " + latitude + " " + longitude + " D T 1 x\n", 1, 0,
       kNone},
      {"three spaces after W", kHeader + "W   N A " + latitude + " " + longitude + " D T 1 x\n", 1,
       0, kNone},
      {"tab in the name", kHeader + record(latitude, longitude, "N\tM"), 1, 0, kNone},
      {"Latin-1 name, then a UTF-8 one",
       kHeader + record(latitude, longitude, "Caf\xE9") + utf8Name, 1, 3, kXcsoarLatin1Field},
      {"Latin-1 description, then a UTF-8 name",
       kHeader + record(latitude, longitude, "N", "D T 1 Caf\xE9") + utf8Name, 1, 3,
       kXcsoarLatin1Field},
      {"NUL before a Latin-1 description, then a UTF-8 name",
       kHeader + record(latitude, longitude, "N", "D T 1 x\0\xE9"s) + utf8Name, 2, 0, kNone},
      {"no space after the time", kHeader + record(latitude, longitude, "N", "D T"), 0, 2,
       kXcsoarDateAndTime},
      {"date and time in two words",
       kHeader + record(latitude, longitude, "N", "27-MAR-62 00:00:00 1"), 1, 0, kNone},
      {"one space in the word after the longitude",
       kHeader + record(latitude, longitude, "N", "27-MAR 1"), 0, 2, kXcsoarDateAndTime},
      {"NUL after the date", kHeader + record(latitude, longitude, "N", "D\0 T 1"s), 0, 2,
       kXcsoarDateAndTime},
      {"CR ends the time", kHeader + record(latitude, longitude, "N", "D T\r"), 0, 2,
       kXcsoarDateAndTime},
      // The line before leaves º and a space where this one ends.
      {"after a record with \xC2\xBA where this one ends, no space after the time",
       kHeader + record(latitude, longitude, "N", "D T" + degree + " x") +
           record(latitude, longitude, "N", "D T"),
       1, 3, kXcsoarDateAndTime},
      {"after a longer record, no space after the time",
       kHeader + record(latitude, longitude, "N", "D T 1 " + std::string(40, 'x')) +
           record(latitude, longitude, "N", "D T"),
       1, 3, kXcsoarDateAndTime},
  });
}

TEST(XcsoarReading, RulesNameTheirSourceAtTheCommitRead) {
  const ProgramRules& rules = rulesOf(Program::xcsoar);
  EXPECT_EQ(rules.id, "xcsoar");
  EXPECT_EQ(rules.name, "XCSoar");
  // ASSERT ends the test here, so the texts are checked only for a list of the right length.
  ASSERT_EQ(rules.rules.size(), kXcsoarRuleCount);
  for (const Rule& rule : rules.rules) {
    // Only the beginning is fixed; the rest of the wording may change freely. The text itself is
    // printed on failure, since the loop has no index to name the rule.
    EXPECT_TRUE(rule.requirement.starts_with("es braucht")) << rule.requirement;
    // The commit is the one the expected counts in this test were taken from. Moving to another
    // means changing the sources of all the rules and this prefix together, and taking the counts
    // anew.
    EXPECT_TRUE(rule.source.starts_with("XCSoar/XCSoar@1c687d21 src/")) << rule.source;
  }
}

}  // namespace
}  // namespace dravnik::readers

// What LK8000 loads from small files near each of its rules. The expected
// counts and drops are LK8000's own, from its reading code built from source
// at the commit the rules name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/reader_test_support.h"
#include "readers/readers.h"

namespace dravnik::readers {
namespace {

using test_support::outcomeOf;

// Written as raw bytes, so a test can swap in the single byte 0xBA, or 0xB0 or C2 B0, without
// depending on how the source file is encoded.
constexpr std::string_view kDegree = "\xC2\xBA";  // º in UTF-8

// A waypoint record, field by field; the defaults make one LK8000 loads.
struct Fields {
  // RecordCheck takes one or two spaces after "W"; the defaults use two, and the tests override
  // this field to try one and three.
  std::string w = "W  ";
  std::string name = "STARTPL";
  // Carries its own spaces, since text() adds none around it. The check wants exactly a space, "A"
  // and a space after the name.
  std::string a = " A ";
  // 13 bytes, two short of the 15 that a coordinate may have. The room matters where a line with
  // C2 BA is converted from Windows-1252: C2 then counts as two bytes of the latitude, 13 + 2 =
  // 15, and still fits.
  std::string latitude = "47.2614500000";
  std::string latitudeDegree{kDegree};
  std::string ns = "N";
  std::string longitude = "11.3949170000";
  std::string longitudeDegree{kDegree};
  std::string ew = "E";
  std::string date = "12-JUN-2021";
  std::string time = "08:15:00";
  // The altitude is read without its last byte, here as "1260.00000", so the trailing zeros keep
  // its value. A one-digit altitude would leave nothing to read.
  std::string altitude = "1260.000000";
  // An empty string and nullopt differ: the empty string still writes the space after the
  // altitude, nullopt leaves the line ending at the altitude, where kDescription applies.
  std::optional<std::string> description = "Startplatz Nord";

  // Joins the fields in the order the check reads them and validates nothing, so a test can break
  // one field and keep the rest loadable. With the defaults the line has 95 bytes, well above the
  // minimum of 65, so changing a field by a few bytes does not trip the length rule.
  std::string text() const {
    std::string line = w + name + a + latitude + latitudeDegree + ns + " " + longitude +
                       longitudeDegree + ew + " " + date + " " + time + " " + altitude;
    if (description) line += " " + *description;
    return line;
  }
};

// Designated initializers in the calls must follow the order of the members of Fields, so moving a
// member there can stop calls from compiling.
std::string record(const Fields& fields = {}) { return fields.text(); }

// A short record padded with its description to exactly length bytes.
std::string paddedRecord(std::size_t length, std::string_view degree = kDegree) {
  // The empty description keeps the space after the altitude, so the padding becomes the
  // description instead of lengthening the altitude. The altitude "100" is read as "10".
  const std::string base = record({.name = "P",
                                   .latitude = "1.5",
                                   .latitudeDegree = std::string(degree),
                                   .longitude = "2.5",
                                   .longitudeDegree = std::string(degree),
                                   .date = "D",
                                   .time = "T",
                                   .altitude = "100",
                                   .description = ""});
  // The base takes 29 bytes with the two-byte degree sign and 27 with 0xBA. A length below that
  // would wrap the unsigned subtraction and make the string constructor throw.
  return base + std::string(length - base.size(), 'd');
}

const std::string kHeader = "G  WGS 84\r\nU  1\r\n";

// Ends each entry with CR LF. An entry may hold a CR of its own, which puts two records into what
// the tests call one file line. Tests that need other line ends or another header build the file
// by hand.
std::string compe(const std::vector<std::string>& lines) {
  std::string file = kHeader;
  for (const std::string& line : lines) file += line + "\r\n";
  return file;
}

// What a file should give: the number of waypoints loaded, and the line and rule of the first drop
// alone. Later drops show only in the count. Where nothing is dropped, dropLine is 0 and rule is
// empty.
struct Expected {
  std::uint64_t loaded;
  std::uint64_t dropLine;
  // The end of the broken rule's source, "" where nothing was dropped.
  std::string_view rule;
};

// The label goes into each failure message, as the cases of a table share the same three checks
// and would otherwise look alike.
struct Case {
  std::string_view label;
  std::string file;
  Expected expected;
};

// Turns the index of the first broken rule into the last part of its source path, such as
// "ParseCOMPE.cpp:28". The tests compare this text instead of the index, so they hold when rules
// are reordered in the table.
std::string_view ruleSource(const Outcome& outcome) {
  // Drop::kNone marks the absence of a rule and is no index into the table, so it must be caught
  // before the lookup.
  if (outcome.firstDrop.rule == Drop::kNone) return "";
  const std::string_view source = rulesOf(Program::lk8000).rules[outcome.firstDrop.rule].source;
  return source.substr(source.rfind('/') + 1);
}

// Runs each file through the LK8000 reader and compares count, line and rule. EXPECT_EQ rather
// than ASSERT_EQ lets the remaining cases run after a mismatch.
void expectReads(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome outcome = outcomeOf(Program::lk8000, c.file);
    EXPECT_EQ(outcome.loaded, c.expected.loaded) << c.label;
    EXPECT_EQ(outcome.firstDrop.line, c.expected.dropLine) << c.label;
    EXPECT_EQ(ruleSource(outcome), c.expected.rule) << c.label;
  }
}

// Covers a last record with no line end as well. With two refused records in one file line, "W  x"
// breaks the length rule and the one after the CR breaks the name rule; the drop must carry the
// first.
TEST(Lk8000, EndsLinesAtLineFeedCarriageReturnOrBoth) {
  expectReads({
      {"CR LF", compe({record(), record()}), {2, 0, ""}},
      {"LF, CR and no end",
       "G  WGS 84\nU  1\r" + record() + "\r" + record() + "\n" + record(),
       {3, 0, ""}},
      {"two records in one file line", compe({record() + "\r" + record()}), {2, 0, ""}},
      {"two refused records in one file line: the first one's rule",
       compe({"W  x\r" + record({.w = "W   "})}),
       {0, 3, "ParseCOMPE.cpp:28"}},
      {"a CR before the file's end", kHeader + record() + "\r", {1, 0, ""}},
  });
}

// The limits apply to converted bytes. With two 0xBA, 62 bytes count as 64 and fail, 63 count as
// 65 and pass. Putting 0x81 for the last byte gives 62 + 2 + 1 = 65, a euro sign in 61 bytes gives
// 61 + 2 + 2 = 65. In the description each 0xE9 counts twice: 249 make 498, within the 499
// allowed, and 250 make 500.
TEST(Lk8000, MeasuresLinesInUtf8AfterConvertingWindows1252) {
  const std::string latin1Degree = "\xBA";
  expectReads({
      {"64 bytes", compe({paddedRecord(64)}), {0, 3, "ParseCOMPE.cpp:28"}},
      {"65 bytes", compe({paddedRecord(65)}), {1, 0, ""}},
      // Each 0xBA grows to two bytes.
      {"62 bytes in Windows-1252",
       compe({paddedRecord(62, latin1Degree)}),
       {0, 3, "ParseCOMPE.cpp:28"}},
      {"63 bytes in Windows-1252", compe({paddedRecord(63, latin1Degree)}), {1, 0, ""}},
      {"a short record", compe({"W  x", record()}), {1, 3, "ParseCOMPE.cpp:28"}},
      // 0x81, undefined in Windows-1252, becomes U+0081, two bytes; € three.
      {"0x81 in 62 bytes",
       compe({paddedRecord(62, latin1Degree).substr(0, 61) + "\x81"}),
       {1, 0, ""}},
      {"€ in 61 bytes", compe({paddedRecord(61, latin1Degree).substr(0, 60) + "\x80"}), {1, 0, ""}},
      {"249 Windows-1252 letters",
       compe({record({.description = std::string(249, '\xE9')})}),
       {1, 0, ""}},
      {"250 Windows-1252 letters",
       compe({record({.description = std::string(250, '\xE9')})}),
       {0, 3, "ParseCOMPE.cpp:310"}},
      // One byte that is no UTF-8 converts the whole line: º stays º, but
      // the "Â" before it joins the latitude.
      {"UTF-8 º and a Windows-1252 é, 13-byte latitude",
       compe({record({.description = "caf\xE9 Nord"})}),
       {1, 0, ""}},
      {"UTF-8 º and a Windows-1252 é, 14-byte latitude",
       compe({record({.latitude = "47.26145000000", .description = "caf\xE9 Nord"})}),
       {0, 3, "ParseCOMPE.cpp:134"}},
  });
}

// Which rule breaks depends on how far the search for º gets. With 0xB0 on both there is none in
// the line, so the latitude's degree rule applies. With 0xB0 on the latitude alone, the search
// ends at the longitude's sign, and the text up to there is too long for a latitude. C2 B0 on the
// longitude leaves the latitude intact, so the longitude's degree rule applies.
TEST(Lk8000, NeedsTheMasculineOrdinalAsDegreeSign) {
  expectReads({
      {"0xBA", compe({record({.latitudeDegree = "\xBA", .longitudeDegree = "\xBA"})}), {1, 0, ""}},
      {"0xB0 on both",
       compe({record({.latitudeDegree = "\xB0", .longitudeDegree = "\xB0"})}),
       {0, 3, "ParseCOMPE.cpp:124"}},
      // The search for º runs on to the longitude's.
      {"0xB0 on the latitude",
       compe({record({.latitudeDegree = "\xB0"})}),
       {0, 3, "ParseCOMPE.cpp:134"}},
      {"° on the longitude",
       compe({record({.longitudeDegree = "\xC2\xB0"})}),
       {0, 3, "ParseCOMPE.cpp:176"}},
  });
}

// Each case breaks one field, and the expected rule shows how far the check got. An empty date
// passes because the search for its closing space may succeed at once, while the time must not
// begin with a space. "NS" passes the hemisphere and fails on the space after it. The explicit
// length in std::string("\0x", 2) is needed, as a plain literal would end at the NUL.
TEST(Lk8000, ReadsEachFieldAsItsParserDoes) {
  expectReads({
      {"W and one space", compe({record({.w = "W "})}), {1, 0, ""}},
      {"W and three spaces", compe({record({.w = "W   "})}), {0, 3, "ParseCOMPE.cpp:57"}},
      {"a name with a space", compe({record({.name = "START PL"})}), {0, 3, "ParseCOMPE.cpp:96"}},
      {"15-byte latitude", compe({record({.latitude = "47.261450000000"})}), {1, 0, ""}},
      {"16-byte latitude",
       compe({record({.latitude = "47.2614500000000"})}),
       {0, 3, "ParseCOMPE.cpp:134"}},
      {"hemisphere X", compe({record({.ns = "X"})}), {0, 3, "ParseCOMPE.cpp:148"}},
      {"NS", compe({record({.ns = "NS"})}), {0, 3, "ParseCOMPE.cpp:161"}},
      {"hemisphere e", compe({record({.ew = "e"})}), {0, 3, "ParseCOMPE.cpp:199"}},
      {"an empty date", compe({record({.date = ""})}), {1, 0, ""}},
      {"an empty time", compe({record({.time = ""})}), {0, 3, "ParseCOMPE.cpp:237"}},
      {"no description",
       compe({record({.description = std::nullopt})}),
       {0, 3, "ParseCOMPE.cpp:284"}},
      {"a NUL before the description",
       compe({record({.description = std::string("\0x", 2)})}),
       {0, 3, "ParseCOMPE.cpp:284"}},
      {"499-byte description", compe({record({.description = std::string(499, 'd')})}), {1, 0, ""}},
      {"500-byte description",
       compe({record({.description = std::string(500, 'd')})}),
       {0, 3, "ParseCOMPE.cpp:310"}},
      {"leading white space", compe({"  " + record()}), {1, 0, ""}},
  });
}

// The limit itself passes, anything above it fails. 0x5A is 90. For 0x5A.01 the mantissa is 0x5A01
// = 23041 with a binary exponent of -8, and 23041 exceeds 90 * 256 = 23040, so it is refused.
// "nan" passes because its comparisons are false, and "abc" because it reads as 0.
TEST(Lk8000, ChecksCoordinatesAsStrtodReadsThem) {
  expectReads({
      {"90 S", compe({record({.latitude = "90", .ns = "S"})}), {1, 0, ""}},
      {"just above 90",
       compe({record({.latitude = "90.0000000001"})}),
       {0, 3, "ParseCOMPE.cpp:329"}},
      {"90 in an exponent",
       compe({record({.latitude = "9.00000000001e1"})}),
       {0, 3, "ParseCOMPE.cpp:329"}},
      {"hexadecimal 90", compe({record({.latitude = "0x5A"})}), {1, 0, ""}},
      {"hexadecimal above 90",
       compe({record({.latitude = "0x5A.01"})}),
       {0, 3, "ParseCOMPE.cpp:329"}},
      {"inf", compe({record({.latitude = "inf"})}), {0, 3, "ParseCOMPE.cpp:329"}},
      {"nan", compe({record({.latitude = "nan"})}), {1, 0, ""}},
      {"no number", compe({record({.latitude = "abc"})}), {1, 0, ""}},
      {"180.5 W", compe({record({.longitude = "180.5", .ew = "W"})}), {0, 3, "ParseCOMPE.cpp:335"}},
  });
}

// Follow each altitude without its last byte: "0" leaves nothing and "+5" leaves "+", both
// refused, yet "-5" leaves "-", which is accepted. "12mx" leaves "12m", a number with its unit,
// while "12xm" leaves "12x", which stops on a wrong letter. The room rule counts from the altitude
// to the line's end: "50 abcd" has 7 bytes and fails, "50 abcde" has 8 and passes.
TEST(Lk8000, ReadsTheAltitudeWithoutItsLastCharacter) {
  const std::string longDate = "12-JUN-2021-" + std::string(23, 'x');
  expectReads({
      {"1400", compe({record({.altitude = "1400"})}), {1, 0, ""}},
      {"0", compe({record({.altitude = "0"})}), {0, 3, "ParseCOMPE.cpp:339"}},
      {"-5", compe({record({.altitude = "-5"})}), {1, 0, ""}},
      {"+5", compe({record({.altitude = "+5"})}), {0, 3, "ParseCOMPE.cpp:339"}},
      {"12mx", compe({record({.altitude = "12mx"})}), {1, 0, ""}},
      {"12xm", compe({record({.altitude = "12xm"})}), {0, 3, "ParseCOMPE.cpp:339"}},
      {"-99990 reads as -9999",
       compe({record({.altitude = "-99990"})}),
       {0, 3, "ParseCOMPE.cpp:339"}},
      {"16 bytes", compe({record({.altitude = "1234567890.12345"})}), {0, 3, "ParseCOMPE.cpp:293"}},
      {"7 bytes from the altitude on",
       compe({record({.date = longDate, .altitude = "50", .description = "abcd"})}),
       {0, 3, "ParseCOMPE.cpp:269"}},
      {"8 bytes from the altitude on",
       compe({record({.date = longDate, .altitude = "50", .description = "abcde"})}),
       {1, 0, ""}},
  });
}

TEST(Lk8000, TakesTheFirstLineAsHeaderWhateverItIs) {
  const std::string r = record();
  expectReads({
      {"a BOM", "\xEF\xBB\xBF" + compe({r}), {1, 0, ""}},
      {"a BOM before a UTM header",
       "\xEF\xBB\xBFG  WGS 84\r\nU  0\r\n" + r + "\r\n",
       {0, 2, "ReadFile.cpp:85"}},
      {"a B line before a UTM header",
       "B  UTF-8\nG  WGS 84\nU  0\n" + r + "\n",
       {0, 3, "ReadFile.cpp:85"}},
      {"two BOMs: the header passed over, U ignored",
       "\xEF\xBB\xBF\xEF\xBB\xBF" + compe({r}),
       {1, 0, ""}},
      {"B and * lines before", "B  UTF-8\n* note\n" + compe({r}), {1, 0, ""}},
      {"no header", r + "\n" + r + "\n", {1, 1, "ReadFile.cpp:137"}},
      {"blank lines, no header", "\n \n" + r + "\n" + r + "\n", {1, 3, "ReadFile.cpp:137"}},
      {"a SeeYou header", "name,code,country\n" + r + "\n", {0, 2, "ReadFile.cpp:100"}},
  });
}

// The drop names the line after the datum, whatever stands there, or the datum line itself when
// the file ends with it. A leading space is enough to spoil the unit line, although a waypoint
// line may be indented.
TEST(Lk8000, RefusesTheFileWithoutUnitRightAfterTheDatum) {
  const std::string r = record();
  expectReads({
      {"a blank line between", "G  WGS 84\n\nU  1\n" + r + "\n", {0, 2, "ReadFile.cpp:85"}},
      {"UTM", "G  WGS 84\nU  0\n" + r + "\n", {0, 2, "ReadFile.cpp:85"}},
      {"U after a space", "G  WGS 84\n U  1\n" + r + "\n", {0, 2, "ReadFile.cpp:85"}},
      {"the file ends after the datum", "G  WGS 84\n", {0, 1, "ReadFile.cpp:85"}},
  });
}

TEST(Lk8000, PutsTheTakeoffInPlaceOfTheVirtualOne) {
  // 20 virtual waypoints come first: the 9980th is numbered 9999.
  const std::string filler = record({.name = "FILLER"});
  const std::string takeoff = record({.name = "TAKEOFF"});
  std::vector<std::string> lines(9978, filler);
  lines.insert(lines.end(), {takeoff, takeoff, filler});
  const Outcome outcome = outcomeOf(Program::lk8000, compe(lines));
  // Of 9981 records only the second TAKEOFF is lost: 9978 fillers, one TAKEOFF and the closing
  // filler make 9980. The closing filler shows that loading goes on after the drop.
  EXPECT_EQ(outcome.loaded, 9980U);
  EXPECT_EQ(outcome.firstDrop.line, 9982U);
  EXPECT_EQ(ruleSource(outcome), "ReadFile.cpp:213");
}

// The description is far above 499 bytes whether or not its end is seen, so the description rule
// is the right verdict either way. One loaded waypoint shows that the next record is still found
// and that the tail of the long line is not taken for a record.
TEST(Lk8000, JudgesALineLongerThanItSeesByWhatItSees) {
  const Outcome outcome = outcomeOf(
      Program::lk8000, compe({record({.description = std::string(70000, 'z')}), record()}));
  EXPECT_EQ(outcome.loaded, 1U);
  EXPECT_EQ(outcome.firstDrop.line, 3U);
  EXPECT_EQ(ruleSource(outcome), "ParseCOMPE.cpp:310");
}

// The usual record and the usual short line are decided in one pass
// (lk8000_usual_record.h); each line here stands where that pass hands over
// to the full check, or just short of it.
TEST(Lk8000, DecidesTheUsualLinesAsTheFullCheckDoes) {
  const std::string latin1Degree = "\xBA";
  // Overwrites both degree signs, so values set by the caller for them are lost. Cases that mix
  // the two kinds of sign therefore call record() directly.
  const auto latin1 = [&](Fields fields) {
    fields.latitudeDegree = latin1Degree;
    fields.longitudeDegree = latin1Degree;
    return record(fields);
  };
  const std::string usual = latin1({});
  // Builds a usual record of exactly length bytes before conversion. The head with its empty
  // description takes 78 bytes, so length must be at least that; 256 gives 178 letters of padding.
  const auto usualOf = [&](std::size_t length) {
    const std::string head = latin1({.description = ""});
    return latin1({.description = std::string(length - head.size(), 'd')});
  };
  // Each 0x80 grows from one byte to three. After 54 padded bytes the line has 57, and 57 + 2 for
  // the degree signs + 6 for the euro signs reaches exactly 65.
  const std::string euros = "\x80\x80\x80";
  const std::string longDate = "12-JUN-2021-" + std::string(23, 'x');
  // A file line counts as dropped only when no record in it loads: "W  x" before a CR reports
  // nothing once the record after it is taken. Spaces at the line's end do not help the room rule,
  // so "abcd   " fails like "abcd". With two 0xBA, 60 bytes stay short even at two added bytes
  // each, 60 + 4 = 64; 61 bytes would reach 65 that way but really count 63, so the true widths
  // must decide.
  expectReads({
      {"usual", compe({usual}), {1, 0, ""}},
      {"usual in UTF-8", compe({record()}), {1, 0, ""}},
      {"degree signs of both kinds", compe({record({.latitudeDegree = latin1Degree})}), {1, 0, ""}},
      {"256 bytes", compe({usualOf(256)}), {1, 0, ""}},
      {"257 bytes", compe({usualOf(257)}), {1, 0, ""}},
      // Whole lines shorter than 65 bytes with twice their bytes above 0x7F.
      {"60 bytes and two 0xBA",
       compe({paddedRecord(60, latin1Degree)}),
       {0, 3, "ParseCOMPE.cpp:28"}},
      {"61 bytes and two 0xBA",
       compe({paddedRecord(61, latin1Degree)}),
       {0, 3, "ParseCOMPE.cpp:28"}},
      {"63 bytes and two 0xBA", compe({paddedRecord(63, latin1Degree)}), {1, 0, ""}},
      {"58 bytes and three euro signs",
       compe({paddedRecord(55, latin1Degree) + euros}),
       {1, 0, ""}},
      {"57 bytes and three euro signs",
       compe({paddedRecord(54, latin1Degree) + euros}),
       {1, 0, ""}},
      {"a short line and a record after a CR", compe({"W  x\r" + usual}), {1, 0, ""}},
      {"a symbol line and a record after a CR", compe({"w Waypoint,0\r" + usual}), {1, 0, ""}},
      {"a symbol line ending in a CR", compe({"w Waypoint,0\r"}), {0, 0, ""}},
      {"a record after a tab", compe({"\t" + usual}), {1, 0, ""}},
      {"a record after a CR", compe({"\r" + usual}), {1, 0, ""}},
      // Coordinates
      {"four digits before the point", compe({latin1({.latitude = "0047.26"})}), {1, 0, ""}},
      {"latitude 123.4", compe({latin1({.latitude = "123.4"})}), {0, 3, "ParseCOMPE.cpp:329"}},
      {"longitude 1234.5", compe({latin1({.longitude = "1234.5"})}), {0, 3, "ParseCOMPE.cpp:335"}},
      {"latitude 89.99", compe({latin1({.latitude = "89.99"})}), {1, 0, ""}},
      {"latitude 90", compe({latin1({.latitude = "90.000"})}), {1, 0, ""}},
      {"latitude 90.001", compe({latin1({.latitude = "90.001"})}), {0, 3, "ParseCOMPE.cpp:329"}},
      {"longitude 179.9", compe({latin1({.longitude = "179.9"})}), {1, 0, ""}},
      {"longitude 180", compe({latin1({.longitude = "180"})}), {1, 0, ""}},
      {"longitude 180.5", compe({latin1({.longitude = "180.5"})}), {0, 3, "ParseCOMPE.cpp:335"}},
      {"latitude of 15 bytes", compe({latin1({.latitude = "47.261450000000"})}), {1, 0, ""}},
      {"latitude of 16 bytes",
       compe({latin1({.latitude = "47.2614500000000"})}),
       {0, 3, "ParseCOMPE.cpp:134"}},
      {"signed latitude", compe({latin1({.latitude = "-47.26"})}), {1, 0, ""}},
      {"latitude without a point", compe({latin1({.latitude = "47"})}), {1, 0, ""}},
      {"empty latitude", compe({latin1({.latitude = ""})}), {1, 0, ""}},
      {"0xB0 on both",
       compe({record({.latitudeDegree = "\xB0", .longitudeDegree = "\xB0"})}),
       {0, 3, "ParseCOMPE.cpp:124"}},
      {"lowercase hemisphere", compe({latin1({.ns = "n"})}), {0, 3, "ParseCOMPE.cpp:148"}},
      // A 14-byte latitude and C2 BA grow to 16 in a line of Windows-1252.
      {"UTF-8 degree sign on the latitude only, 14 bytes before it",
       compe({record({.latitude = "47.26145000000", .longitudeDegree = latin1Degree})}),
       {0, 3, "ParseCOMPE.cpp:134"}},
      // Date, time and altitude
      {"empty date", compe({latin1({.date = ""})}), {1, 0, ""}},
      {"empty time", compe({latin1({.time = ""})}), {0, 3, "ParseCOMPE.cpp:237"}},
      {"tab in the date", compe({latin1({.date = "12-JUN\t2021"})}), {1, 0, ""}},
      {"altitude 1400", compe({latin1({.altitude = "1400"})}), {1, 0, ""}},
      {"altitude 12.", compe({latin1({.altitude = "12."})}), {1, 0, ""}},
      {"altitude 12.5", compe({latin1({.altitude = "12.5"})}), {1, 0, ""}},
      {"altitude 1", compe({latin1({.altitude = "1"})}), {0, 3, "ParseCOMPE.cpp:339"}},
      {"altitude -5", compe({latin1({.altitude = "-5"})}), {1, 0, ""}},
      {"altitude 12m5", compe({latin1({.altitude = "12m5"})}), {1, 0, ""}},
      {"altitude 12x5", compe({latin1({.altitude = "12x5"})}), {0, 3, "ParseCOMPE.cpp:339"}},
      {"altitude .55", compe({latin1({.altitude = ".55"})}), {1, 0, ""}},
      {"altitude of 15 bytes", compe({latin1({.altitude = "1234567890.1234"})}), {1, 0, ""}},
      {"altitude of 16 bytes",
       compe({latin1({.altitude = "1234567890.12345"})}),
       {0, 3, "ParseCOMPE.cpp:293"}},
      {"7 bytes from the altitude on",
       compe({latin1({.date = longDate, .altitude = "50", .description = "abcd"})}),
       {0, 3, "ParseCOMPE.cpp:269"}},
      {"7 bytes from the altitude on and trailing spaces",
       compe({latin1({.date = longDate, .altitude = "50", .description = "abcd   "})}),
       {0, 3, "ParseCOMPE.cpp:269"}},
      {"8 bytes from the altitude on",
       compe({latin1({.date = longDate, .altitude = "50", .description = "abcde"})}),
       {1, 0, ""}},
      // Name and description
      {"tab in the description", compe({latin1({.description = "Start\tNord"})}), {1, 0, ""}},
      {"description ending in a space",
       compe({latin1({.description = "Startplatz "})}),
       {1, 0, ""}},
      {"description ending in a tab", compe({latin1({.description = "Startplatz\t"})}), {1, 0, ""}},
      {"Windows-1252 description", compe({latin1({.description = "Caf\xE9"})}), {1, 0, ""}},
      {"NUL in the description",
       compe({latin1({.description = std::string("Start\0Nord", 10)})}),
       {1, 0, ""}},
      // Each euro sign grows to three bytes.
      {"170 euro signs",
       compe({latin1({.description = std::string(170, '\x80')})}),
       {0, 3, "ParseCOMPE.cpp:310"}},
      {"name with a byte above 0x7F", compe({latin1({.name = "CAF\xC9"})}), {1, 0, ""}},
      {"two spaces before A", compe({latin1({.a = "  A "})}), {0, 3, "ParseCOMPE.cpp:96"}},
      {"W and one space", compe({latin1({.w = "W "})}), {1, 0, ""}},
      {"W and three spaces", compe({latin1({.w = "W   "})}), {0, 3, "ParseCOMPE.cpp:57"}},
  });
}

// The other tests tell rules apart by their source, so two entries with the same source would let
// a wrong rule pass unnoticed.
TEST(Lk8000, RulesTableNamesEachRuleOnce) {
  const ProgramRules& rules = rulesOf(Program::lk8000);
  EXPECT_EQ(rules.id, "lk8000");
  EXPECT_EQ(rules.name, "LK8000");
  for (std::size_t i = 0; i < rules.rules.size(); ++i) {
    EXPECT_TRUE(rules.rules[i].requirement.starts_with("es ")) << i;
    EXPECT_TRUE(rules.rules[i].source.starts_with("LK8000/LK8000@14012830 Common/Source/")) << i;
    // Comparing with the earlier entries alone covers each pair once.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(rules.rules[i].source, rules.rules[j].source);
  }
}

}  // namespace
}  // namespace dravnik::readers

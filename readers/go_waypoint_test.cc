// What go-waypoint loads from small files near each of its rules. The
// expected counts and lines are those of go-waypoint's own
// CompeGPSFormat.Read (compegps.go at 1d3acaad), run on the same bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "readers/program_reading.h"
#include "readers/reader_test_support.h"
#include "readers/readers.h"

namespace dravnik::readers {
namespace {

using namespace test_support;  // NOLINT(google-build-using-namespace): the shared cases

// The tests put this line after a record because the line that follows a record is taken as its
// symbol line. Without it, a record placed there would be consumed and lost.
const std::string kSymbol = "w  box,0,0.0,16777215,255,1,7,,0.0\r\n";

// Fixes the program for this suite, so the cases hold only bytes and expectations. The qualified
// call reaches the shared function of the same name, which this overload hides within the unnamed
// namespace.
void expectCases(const std::initializer_list<Case>& cases) {
  test_support::expectCases(Program::goWaypoint, cases);
}

// A record on a symbol line's place is not loaded, but reading goes on after it. The line number
// in a case is that of the first record lost this way, and 0 means that nothing was lost.
TEST(GoWaypointReading, SymbolLines) {
  expectCases({
      {"record and symbol", kHeader + kRecord + " Startplatz Nord\r\n" + kSymbol, 1, 0, ""},
      // The line after a record is its symbol line, whatever it holds.
      {"record after record",
       kHeader + kRecord + "\r\n" + kRecord + "\r\n" + kSymbol + kRecord + "\r\n", 2, 4,
       "Symbolzeile"},
      {"blank line after a record", kHeader + kRecord + "\r\n\r\n" + kRecord + "\n", 2, 0, ""},
      // Line 2 is read as a record like any other.
      {"a record as line 2",
       "G  WGS 84\n" + record("W  U1 A 1.5^N 1.5^E 1-JAN-2000 00:00:00 5\n") +
           record("W  AB A 1.5^N 1.5^E 1-JAN-2000 00:00:00 5\n"),
       1, 3, "Symbolzeile"},
      {"a record as the last line", kHeader + kRecord, 1, 0, ""},
  });
}

TEST(GoWaypointReading, DatumLine) {
  expectCases({
      {"BOM before the datum", "\xef\xbb\xbf" + kHeader + kRecord + "\n", 0, 1, "G  WGS 84"},
      {"no header", kRecord + "\n" + kRecord + "\n", 0, 1, "G  WGS 84"},
      {"WGS84 without space", "G WGS84\nU 1\n" + kRecord + "\n", 0, 1, "G  WGS 84"},
      {"tab, no unit line", "G\tWGS 84\n" + kRecord + "\n", 1, 0, ""},
      // Go's \s has no vertical tab.
      {"vertical tab", "G\vWGS 84\n" + kRecord + "\n", 0, 1, "G  WGS 84"},
      {"CR CR LF", "G  WGS 84\r\r\n" + kRecord + "\n", 1, 0, ""},
      {"empty file", "", 0, 0, ""},
  });
}

TEST(GoWaypointReading, Records) {
  // Exactly one character, of whatever kind, may stand between number and hemisphere: in "475N"
  // the 5 can fill that place, while "^^" is one too many. In "W  W  AB A" the second W becomes
  // the name, so AB stands where the A must be. The UTF-8 case splits its literal before "E"
  // because E is a hex digit and would otherwise extend the \xb0 escape.
  expectCases({
      {"whole numbers, LF, no description",
       kHeader + record("W  STARTPL A 47^N 11^E 12-JUN-2021 08:15:00 1260\n"), 1, 0, ""},
      {"no degree sign", kHeader + record("W  STARTPL A 47.5N 11.5E D T 1260\r\n"), 1, 0, ""},
      {"UTF-8 degree sign", kHeader + "W  STARTPL A 47.5\xc2\xb0N 11.5\xc2\xb0" + "E D T 1260\r\n",
       1, 0, ""},
      {"a character beyond the BMP",
       kHeader + record("W  STARTPL A 47.5\xf0\x9f\x98\x80N 11.5^E D T 5\r\n"), 1, 0, ""},
      // An incomplete sequence is one character for each byte.
      {"two bytes of a sequence", kHeader + "W  STARTPL A 47.5\xe2\x80N 11.5E D T 5\r\n", 0, 3,
       "N oder S"},
      {"two degree bytes", kHeader + record("W  STARTPL A 47.5^^N 11.5E D T 5\r\n"), 0, 3,
       "N oder S"},
      {"| as hemisphere", kHeader + record("W  STARTPL A 47.5^| 11.5^| D T 5\r\n"), 0, 3,
       "N oder S"},
      {"point as the character", kHeader + record("W  STARTPL A 47.N 11.5.E D T 5\r\n"), 1, 0, ""},
      {"digits as the character", kHeader + record("W  STARTPL A 475N 115E D T 5\r\n"), 1, 0, ""},
      {"vertical tab before the longitude",
       kHeader + record("W  STARTPL A 47.5^N\v11.5^E D T 5\r\n"), 0, 3, "E oder W"},
      {"CR before the longitude", kHeader + record("W  STARTPL A 47.5^N\r11.5^E D T 5\r\n"), 1, 0,
       ""},
      {"B for A", kHeader + record("W  STARTPL B 47.5^N 11.5^E D T 5\r\n"), 0, 3, "„A“"},
      {"W, spaces, W", kHeader + record("W  W  AB A 1.5^N 1.5^E D T 5\r\n"), 0, 3, "„A“"},
      {"date and time as one field",
       kHeader + record("W  STARTPL A 47.5^N 11.5^E 12-JUN-2021 1260\r\n"), 0, 3, "zwei Felder"},
      {"no altitude", kHeader + record("W  STARTPL A 47.5^N 11.5^E 12-JUN-2021 08:15:00\r\n"), 0, 3,
       "zwei Felder"},
      {"negative altitude", kHeader + record("W  STARTPL A 47.5^N 11.5^E D T -5\r\n"), 1, 0, ""},
      {"letters as altitude", kHeader + record("W  STARTPL A 47.5^N 11.5^E D T x5\r\n"), 0, 3,
       "Höhe"},
  });
}

// The usual record is read along the one way it takes, and every other by
// the general reading: these lie on either side of where it is handed over.
TEST(GoWaypointReading, RecordsReadQuicklyOrNot) {
  const auto file = [](std::string_view line) { return kHeader + record(line) + "\r\n" + kSymbol; };
  // The NUL case passes the length 18 because a plain literal would end at the NUL. The no-break
  // space is no separator either: date and time become one field, 1260 moves into the time's place
  // and x into the altitude's, hence "Höhe" and not "zwei Felder".
  expectCases({
      {"the usual record", file("W  STARTPL A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260"), 1, 0, ""},
      {"three spaces after W", file("W   STARTPL A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260"), 1, 0,
       ""},
      {"two spaces before A", file("W  STARTPL  A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260"), 1, 0,
       ""},
      {"a space as the character before N", file("W  STARTPL A 47.5 N 11.5 E D T 1260"), 1, 0, ""},
      {"two letters after the latitude", file("W  STARTPL A 47.5NN 11.5^E D T 5"), 1, 0, ""},
      {"two spaces before the time", file("W  STARTPL A 47.5^N 11.5^E 12-JUN-2021  08:15:00 5"), 1,
       0, ""},
      {"tab before the altitude", file("W  STARTPL A 47.5^N 11.5^E 12-JUN-2021 08:15:00\t5"), 1, 0,
       ""},
      {"vertical tab in the date", file("W  STARTPL A 47.5^N 11.5^E 12-JUN\v2021 08:15:00 5"), 1, 0,
       ""},
      // Go's \s has no vertical tab: "D\vT" is one field.
      {"vertical tab between D and T", file("W  STARTPL A 47.5^N 11.5^E D\vT 5"), 0, 3,
       "zwei Felder"},
      {"tab in the name", file("W  ST\tART A 47.5^N 11.5^E 12-JUN-2021 08:15:00 5"), 0, 3, "„A“"},
      {"NUL in the name",
       kHeader + std::string("W  START\0PL A 47.5", 18) +
           record("^N 11.5^E 12-JUN-2021 08:15:00 5\r\n") + kSymbol,
       1, 0, ""},
      {"no-break space before the time",
       file("W  STARTPL A 47.5^N 11.5^E 27-MAR-62\xc2\xa0"
            "00:00:00 1260 x"),
       0, 3, "Höhe"},
      {"a name of 40 bytes", file("W  " + std::string(40, 'N') + " A 47.5^N 11.5^E D T 5"), 1, 0,
       ""},
      {"twenty decimals", file("W  STARTPL A 47.26145000000000000000^N 11.5^E D T 5"), 1, 0, ""},
      {"the file ends after the time", kHeader + record("W  STARTPL A 47.5^N 11.5^E D T"), 0, 3,
       "zwei Felder"},
      {"the file ends after the altitude's digit",
       kHeader + record("W  STARTPL A 47.5^N 11.5^E D T 5"), 1, 0, ""},
  });
}

TEST(GoWaypointReading, LineLength) {
  // bufio.Scanner holds at most 64 KiB: a line and its LF.
  const auto padded = [](std::size_t length) {
    // The result is exactly length bytes, without a line ending, and remains a valid record with
    // the x run as its description. The length must exceed kRecord.size(), or the unsigned
    // subtraction wraps around.
    return kRecord + " " + std::string(length - kRecord.size() - 1, 'x');
  };
  expectCases({
      {"65535 bytes", kHeader + padded(65535) + "\n" + kRecord + "\n", 1, 4, "Symbolzeile"},
      {"65536 bytes", kHeader + padded(65536) + "\n" + kRecord + "\n", 0, 3, "65535"},
      {"65535 bytes with CR", kHeader + padded(65534) + "\r\n" + kRecord + "\n", 1, 4,
       "Symbolzeile"},
      {"65536 bytes with CR", kHeader + padded(65535) + "\r\n" + kRecord + "\n", 0, 3, "65535"},
      {"65535 bytes at the file end", kHeader + kRecord + "\n" + padded(65535), 1, 4,
       "Symbolzeile"},
      {"65536 bytes at the file end", kHeader + kRecord + "\n" + padded(65536), 0, 4, "65535"},
      {"a long line after the datum", "G  WGS 84\n" + padded(70000) + "\n", 0, 2, "65535"},
  });
}

}  // namespace
}  // namespace dravnik::readers

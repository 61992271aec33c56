/*
 * Runs whole CompeGPS files through the gpsbabel reading and compares the waypoint count and the
 * first dropped line with what GPSBabel itself gave for the same bytes. Below that level it checks
 * the parts the reading is built from: numbers against strtod(), coordinates and datum shifts
 * against GPSBabel's printed values. The fixed files come in two tables that share one checking
 * function, the second aimed at the shortcuts for usual lines. Random tests then check the
 * shortcuts in one direction only: where a shortcut says yes, the full reading must agree, while a
 * no is passed over. Their seeds are constants, so a failure comes back on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "readers/gpsbabel_rules.h"
#include "readers/gpsbabel_usual.h"
#include "readers/gpsbabel_values.h"
#include "readers/program_reading.h"
#include "readers/reader_test_support.h"
#include "readers/readers.h"

namespace dravnik::readers {
namespace {

using test_support::outcomeOf;

using namespace gpsbabel;  // NOLINT(google-build-using-namespace): the rules' names
using std::string_view_literals::operator""sv;

// Stands in the rule column of the cases that expect no drop, always beside a drop line of 0. It
// is a std::size_t like the enumerators of RuleIndex, so both fit the same field and compare
// directly with the rule of an outcome.
constexpr std::size_t kNoRule = Drop::kNone;

// The text as UTF-16BE after its byte order mark.
std::string utf16BigEndian(std::u16string_view text) {
  // The mark must be the first two bytes, since the reading looks for it only at the first
  // character it meets. Without it the text would be read as bytes, each ASCII letter behind a
  // null that ends the line's text.
  std::string bytes = "\xfe\xff";
  // The loop goes by the length of the view, so a null unit inside the text is written like the
  // others. The caller has to keep that null: a literal needs the sv suffix, because a view made
  // from a bare pointer ends at the first null.
  for (const char16_t unit : text) {
    // The high byte goes first: U+5720 becomes 57 20, the bytes of "W ", and a line feed becomes
    // 00 0A. So the file still splits into lines at the byte 0A, and a line can look like a
    // waypoint record in bytes while its UTF-16 text holds none.
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

// What GPSBabel 1.7 loads from each file (gpsbabel -i compegps -f FILE -o gpx,
// its <wpt> elements; 0 where it ends with an error) and the first line it
// drops: the line of the error, or the first waypoint record it loads nothing
// from. The rule of such a record is the reading's own account of why.
struct Case {
  // Printed with each failed check, and the only way to tell which row of a table failed. The view
  // points at a string literal, so it outlives the tables.
  std::string_view name;
  // The whole file, nulls included. Rows that hold a null give the length to the string's
  // constructor, which would otherwise stop at the first null.
  std::string bytes;
  // Counts for the whole file, not up to the drop. A run that ends with an error expects 0 even
  // after good waypoints, because fail() sets the count back; a run that a Ctrl-Z stops keeps what
  // it had loaded.
  std::uint64_t loaded;
  std::uint64_t dropLine;
  std::size_t rule;
};

// When a row is edited, the length after its literal must change with it: too small a number cuts
// the file short, too large a one reads past the literal. Many literals are broken right after
// \xba because a hexadecimal escape takes in every hexadecimal digit that follows, and the E of
// the longitude is one. The line ends are written out as bytes, since CR, CR CR LF and a lone CR
// each lead to a different split.
const Case kCases[] = {
    {"crlf",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0aw  "
                 "Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0d\x0aW  STARTPL A 47.2614500000\xbaN "
                 "11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 249),
     2, 0, kNoRule},
    {"lf, no end",
     std::string("G  WGS 84\x0aU  1\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord",
                 202),
     2, 0, kNoRule},
    {"lone cr splits",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0dW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d",
                 205),
     2, 0, kNoRule},
    {"cr cr lf",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0d\x0a",
                 209),
     2, 0, kNoRule},
    {"no header",
     std::string("W  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0a\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0a",
                 189),
     2, 0, kNoRule},
    {"leading blanks", std::string(" \x09W  X A 1N 2E\x0a  W  Y A 1N 2E\x0a", 30), 2, 0, kNoRule},
    {"tab is no space",
     std::string("W\x09X\x09"
                 "A\x09"
                 "1N\x09"
                 "2E\x0aW  Y A 1N 2E\x0a",
                 25),
     1, 0, kNoRule},
    {"W and blanks only",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW   \x0d\x0aW  STARTPL A 47.2614500000\xbaN "
                 "11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 118),
     1, 3, kEmptyRecord},
    {"cr ends W record",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW \x0dX A 1N 2E\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 126),
     1, 3, kEmptyRecord},
    {"cr rescues record",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW \x0dW  X A 1N 2E\x0d\x0a", 34), 1, 0, kNoRule},
    {"nul ends text",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW \x00 X A 1N 2E\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 127),
     1, 3, kEmptyRecord},
    {"nul cuts latitude",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X\x00 A 300N 2E\x0d\x0a", 34), 1, 0, kNoRule},
    {"ctrl-z splits",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x1aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 206),
     2, 0, kNoRule},
    {"ctrl-z at start ends file",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a\x1aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 303),
     1, 5, kStopped},
    {"ctrl-z after cr ends file",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x1a\x0d\x0aU  0\x0d\x0aW  "
                 "STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 215),
     1, 5, kStopped},
    {"utf-8 bom hides datum",
     std::string("\xef\xbb\xbfG  Potsdam\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN "
                 "11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 116),
     1, 0, kNoRule},
    {"ff alone",
     std::string("\xffG  WGS 84\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 107),
     1, 0, kNoRule},
    {"utf-16le",
     std::string("\xff\xfeG\x00 \x00 \x00W\x00G\x00S\x00 \x00"
                 "8\x00"
                 "4\x00\x0d\x00\x0a\x00U\x00 \x00 \x00"
                 "1\x00\x0d\x00\x0a\x00W\x00 \x00 \x00X\x00 \x00"
                 "A\x00 \x00"
                 "1\x00\xba\x00N\x00 \x00"
                 "2\x00\xba\x00"
                 "E\x00\x0d\x00\x0a\x00W\x00 \x00 \x00Y\x00 \x00"
                 "A\x00 \x00"
                 "3\x00N\x00 \x00"
                 "4\x00"
                 "E\x00\x0a\x00",
                 94),
     2, 0, kNoRule},
    {"utf-16be after blank line",
     std::string("\x0d\x0a\xfe\xff\x00G\x00 \x00 \x00W\x00G\x00S\x00 \x00"
                 "8\x00"
                 "4\x00\x0a\x00W\x00 \x00 \x00X\x00 \x00"
                 "A\x00 \x00"
                 "1\x00N\x00 \x00"
                 "2\x00"
                 "E\x00\x0a\x00W\x00 \x00 \x00Y\x00 \x00"
                 "A\x00 \x00"
                 "3\x00N\x00 \x00"
                 "4\x00"
                 "E",
                 74),
     2, 0, kNoRule},
    {"utf-16 lone cr",
     std::string("\xff\xfeW\x00 \x00 \x00X\x00 \x00"
                 "A\x00 \x00"
                 "1\x00N\x00 \x00"
                 "2\x00"
                 "E\x00\x0d\x00W\x00 \x00 \x00Y\x00 \x00"
                 "A\x00 \x00"
                 "3\x00N\x00 \x00"
                 "4\x00"
                 "E\x00\x0d\x00\x0a\x00",
                 56),
     0, 1, kUtf16},
    {"utf-16 odd byte",
     std::string("\xff\xfeW\x00 \x00 \x00X\x00 \x00"
                 "A\x00 \x00"
                 "1\x00N\x00 \x00"
                 "2\x00"
                 "E\x00\x0d\x00\x0a\x00W",
                 31),
     0, 2, kUtf16},
    {"utf-16 missing low surrogate",
     std::string("\xff\xfeW\x00 \x00 \x00X\x00 \x00"
                 "A\x00 \x00"
                 "1\x00N\x00 \x00"
                 "2\x00"
                 "E\x00\x0a\x00\x00\xd8W\x00 \x00 \x00Y\x00 \x00"
                 "A\x00 \x00"
                 "3\x00N\x00 \x00"
                 "4\x00"
                 "E\x00\x0a\x00",
                 56),
     0, 2, kUtf16},
    {"utf-16 null ends file",
     std::string("\xff\xfeW\x00 \x00 \x00X\x00 \x00"
                 "A\x00 \x00"
                 "1\x00N\x00 \x00"
                 "2\x00"
                 "E\x00\x0a\x00\x00\x00W\x00 \x00 \x00Y\x00 \x00"
                 "A\x00 \x00"
                 "3\x00N\x00 \x00"
                 "4\x00"
                 "E\x00\x0a\x00",
                 56),
     1, 0, kNoRule},
    {"utf-16 null ends line",
     std::string("\xff\xfeW\x00 \x00 \x00X\x00 \x00"
                 "A\x00 \x00"
                 "1\x00N\x00 \x00"
                 "2\x00"
                 "E\x00\x00\x00W\x00 \x00 \x00Y\x00 \x00"
                 "A\x00 \x00"
                 "3\x00N\x00 \x00"
                 "4\x00"
                 "E\x00\x0a\x00",
                 54),
     2, 0, kNoRule},
    // The file's second line starts with U+5720, whose bytes are "W ".
    {"utf-16 bytes of a waypoint record",
     utf16BigEndian(u"G  WGS 84\n\u5720W  X A 1N 2E\nW  Y A 1N 2E\n"), 1, 2, kReadAsUtf16},
    {"utf-16 waypoint after a null in that line",
     utf16BigEndian(u"G  WGS 84\n\u5720\0W  X A 1N 2E\nW  Y A 1N 2E\n"sv), 2, 0, kNoRule},
    {"unknown datum",
     std::string("G  Potsdam\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 113),
     0, 1, kDatum},
    {"datum case and alias",
     std::string("G  wgs-84\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0aG  european "
                 "1950\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 219),
     2, 0, kNoRule},
    {"datum long s",
     std::string("G  WG\xc5\xbf 84\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 107),
     1, 0, kNoRule},
    {"datum latin-1 byte",
     std::string("G  WGS 84\xa0\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 107),
     0, 1, kDatum},
    {"datum two spaces inside",
     std::string("G  WGS  84\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 107),
     0, 1, kDatum},
    {"datum no space after G",
     std::string("GWGS 84\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 104),
     0, 1, kDatum},
    {"G word",
     std::string("W  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0aGipfel am "
                 "Morgen\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 208),
     0, 2, kDatum},
    {"G without space",
     std::string("G\x0d\x0aGWGS84\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 106),
     1, 0, kNoRule},
    {"datum moves pole",
     std::string("G  Adindan\x0d\x0aW  X A 90.0\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 58),
     0, 2, kLongitude},
    {"datum near pole",
     std::string("G  Adindan\x0d\x0aW  X A 89.9\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 58),
     1, 0, kNoRule},
    {"datum round trip passes 270", std::string("G  Ghana\r\nW  X A 270N 1E\r\n"), 0, 2, kLatitude},
    {"datum round trip passes 540", std::string("G  Ghana\r\nW  X A 1N 54000E\r\n"), 0, 2,
     kLongitude},
    {"270 and 540 on WGS 84", std::string("G  WGS 84\r\nW  X A 270N 54000E\r\n"), 1, 0, kNoRule},
    {"utm",
     std::string("G  WGS 84\x0d\x0aU  0\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 112),
     0, 2, kUtm},
    {"unit 2",
     std::string("G  WGS 84\x0d\x0aU  2\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 112),
     0, 2, kCoordinateSystem},
    {"unit 10 and Ux",
     std::string("U  10\x0d\x0aUx 1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 108),
     1, 0, kNoRule},
    {"unit word",
     std::string("W  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0aUnd so weiter\x0d\x0a",
                 110),
     0, 2, kCoordinateSystem},
    {"unit without space",
     std::string("U\x0d\x0aUnbekannt\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 109),
     1, 0, kNoRule},
    {"symbol first",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aw  Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0d\x0aW  "
                 "STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 154),
     0, 3, kSymbolFirst},
    {"symbol after track point",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aT  A 1N 2E 27-MAR-62 00:00:00 s 0.0\x0d\x0aw  "
                 "x\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 155),
     1, 0, kNoRule},
    {"symbol without space",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aw\x0d\x0awx,y\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 121),
     1, 0, kNoRule},
    {"route",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aR  16711680,test,1,-1\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
                 230),
     0, 4, kRoutePoint},
    {"route then fatal",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aR  16711680,test,1,-1\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0aU  0\x0d\x0a",
                 141),
     0, 5, kUtm},
    {"fatal after waypoints",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0aG  Potsdam\x0d\x0a",
                 219),
     0, 5, kDatum},
    {"R without space",
     std::string(
         "G  WGS 84\x0d\x0aU  1\x0d\x0aR\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
         "E 12-JUN-2021 08:15:00 1260.000000 Startplatz Nord\x0d\x0a",
         115),
     1, 0, kNoRule},
    {"latitude 270",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 270.0\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 64),
     1, 0, kNoRule},
    {"latitude above 270",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 270.0000001\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 70),
     0, 3, kLatitude},
    {"latitude -270",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 270\xbaS 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 62),
     1, 0, kNoRule},
    {"latitude tie rounds to 270",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A "
                 "270.0000000000000284217094304040074348449707031250\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 109),
     1, 0, kNoRule},
    {"latitude just above tie",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A "
                 "270.0000000000000284217094304040074348449707031250001\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 112),
     0, 3, kLatitude},
    {"latitude 300 to 360",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 300\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 62),
     0, 3, kLatitude},
    {"latitude above 360 as minutes",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 26999.99\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 67),
     0, 3, kLatitude},
    {"latitude 27000.01 as minutes",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 27000.01\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 67),
     0, 3, kLatitude},
    {"latitude 999 unset",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 999.000000\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 69),
     1, 0, kNoRule},
    {"latitude exponent",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 1e5N 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 61),
     1, 0, kNoRule},
    {"latitude hexadecimal",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 0x1p9N 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 63),
     1, 0, kNoRule},
    {"latitude comma",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 270,5N 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 63),
     0, 3, kLatitude},
    {"latitude parts are fields",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A N 269 59 60.1 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 70),
     1, 0, kNoRule},
    {"latitude minutes and seconds",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A N\x09"
                 "269\x09"
                 "59\x09"
                 "59 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0aW  X A N\x09"
                 "269\x09"
                 "59\x09"
                 "60.1 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 121),
     0, 4, kLatitude},
    {"longitude exponent",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 1N 1e5N 27-MAR-62 00:00:00 0.0\x0d\x0a", 56),
     0, 3, kLongitude},
    {"longitude 540",
     std::string(
         "G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 1N 540\xba"
         "E 27-MAR-62 00:00:00 0.0\x0d\x0aW  X A 1N 180.5\xbaW 27-MAR-62 00:00:00 0.0\x0d\x0a",
         99),
     2, 0, kNoRule},
    {"longitude as minutes",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 1N 54000.01\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 62),
     0, 3, kLongitude},
    {"longitude inf",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 1N 1e999E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 58),
     1, 0, kNoRule},
    {"no name, A first", std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  A 300N 2E\x0d\x0a", 31), 0, 3,
     kLatitude},
    {"name A shifts columns",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  A A 300N 2E\x0d\x0a", 33), 1, 0, kNoRule},
    {"two spaces shift columns",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X  A 300N 2E\x0d\x0a", 34), 1, 0, kNoRule},
    {"latitude in longitude column",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 2E 300N\x0d\x0a", 33), 1, 0, kNoRule},
};

// Files at the edges of the shortcuts for the usual lines (gpsbabel_usual.h),
// each line of at least usual::kShortestLine bytes unless said: where a
// shortcut holds, and where it hands the line to the full reading.
const Case kShortcutCases[] = {
    {"lines of 31 and 32 bytes",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  X A 1.5N 2.5E D T 123456789\x0d\x0aW  X A 1.5N "
                 "2.5E D T 1234567890\x0d\x0aW  X A 300N 2.5E D T 1234567890\x0d\x0a",
                 115),
     0, 5, kLatitude},
    {"one space after W",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW STARTPL A 300.5\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 69),
     0, 3, kLatitude},
    {"three spaces after W",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW   STARTPL A 47.5\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 70),
     1, 0, kNoRule},
    {"name of 7, 8, 15 and 16 bytes",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  ABCDEFG A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  ABCDEFGH A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  ABCDEFGHIJKLMNO A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  ABCDEFGHIJKLMNOP A "
                 "300.5\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 399),
     0, 6, kLatitude},
    {"no name",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  A 47.5\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0aW  A 300.5\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 106),
     0, 4, kLatitude},
    {"name A",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  A A 47.5\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 95),
     1, 0, kNoRule},
    {"tab in name",
     std::string(
         "G  WGS 84\x0d\x0aU  1\x0d\x0aW  START\x09PL A 47.2614500000\xbaN 11.3949170000\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
         111),
     1, 0, kNoRule},
    {"column of two bytes",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL AB 300.5\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 103),
     0, 3, kLatitude},
    {"column of three bytes, digits last",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A12 47.5\xbaN 54000.5\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 73),
     0, 3, kLongitude},
    {"three spaces, then a one-byte name",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW   X 47.5\xbaN 300.5\xbaN 11.5\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 69),
     0, 3, kLatitude},
    {"empty column",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL  300.5\xbaN 47.5\xbaN 11.39\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0d\x0a",
                 76),
     0, 3, kLatitude},
    {"latitude of three digits",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 100.5\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A 269.9\xbaS "
                 "11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 187),
     2, 0, kNoRule},
    {"latitude of three digits fails",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 100.5\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A 270.5\xbaN "
                 "11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 187),
     0, 4, kLatitude},
    {"longitude of three and four digits",
     std::string(
         "G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 999.9\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A 47.2614500000\xbaN "
         "1000.5\xbaW 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
         188),
     2, 0, kNoRule},
    {"longitude of five digits fails",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 179.9\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 54000.5\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 189),
     0, 4, kLongitude},
    {"whole numbers",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47\xbaN 11\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A 0\xbaN "
                 "180\xbaW 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 159),
     2, 0, kNoRule},
    {"no digit before the point",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A .5\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A -47.5\xbaN "
                 "11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 184),
     2, 0, kNoRule},
    {"short fractions",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.\xbaN 1.2\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A "
                 "4.12345\xbaN 11.1234\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 171),
     2, 0, kNoRule},
    {"nine, ten and eleven decimals",
     std::string(
         "G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.261450000\xbaN 11.3949170000\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A 47.2614500000\xbaN "
         "11.3949170000\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A 47.26145000001\xbaN "
         "179.12345678901\xbaW 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
         298),
     3, 0, kNoRule},
    {"exponent among the ten decimals",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.26145e3000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 110),
     1, 0, kNoRule},
    {"exponent after five decimals",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.26145e300N 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 108),
     0, 3, kLatitude},
    {"comma for the point",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 270,5\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 102),
     0, 3, kLatitude},
    {"second point",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.5.270\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 105),
     1, 0, kNoRule},
    {"minutes after a letter",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47x99999999\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 108),
     0, 3, kLatitude},
    {"degree sign of two bytes",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.5\xc2\xbaN 11.5\xc2\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 94),
     1, 0, kNoRule},
    {"no degree sign",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.5N 11.5E 27-MAR-62 00:00:00 "
                 "1260.000000 Startplatz Nord\x0d\x0a",
                 90),
     1, 0, kNoRule},
    {"no hemisphere letter",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.5\xba 11.5 27-MAR-62 00:00:00 "
                 "1260.000000 Startplatz Nord\x0d\x0a",
                 89),
     1, 0, kNoRule},
    {"two letters",
     std::string(
         "G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.5\xbaNE 11.3949170000\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A 47.5\xbaN 300.5\xba"
         "EN 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
         179),
     2, 0, kNoRule},
    {"minutes after the degree sign",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.5\xba"
                 "300N 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 104),
     1, 0, kNoRule},
    {"digit after the letter",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 4\xbaN300 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 101),
     1, 0, kNoRule},
    {"tab after the number",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.5\x09\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 102),
     1, 0, kNoRule},
    {"cr after the number",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.5\x0dW 5 A 300.5N 2E 27-MAR-62 "
                 "00:00:00 0.0\x0d\x0a",
                 75),
     0, 3, kLatitude},
    {"no longitude",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaS\x0a",
                 76),
     2, 0, kNoRule},
    {"longitude at the end",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E",
                 107),
     2, 0, kNoRule},
    {"number to the end of the line",
     std::string(
         "G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.39491700001234\x0d\x0a",
         65),
     1, 0, kNoRule},
    {"cr in the rest",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 0.0\x0dU  0\x0d\x0a",
                 91),
     0, 3, kUtm},
    {"ctrl-z in the rest",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 0.0\x1a\x1aW\x0d\x0aW  STARTPL A 47.2614500000\xbaN "
                 "11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 182),
     1, 4, kStopped},
    {"nul and tab in the rest",
     std::string(
         "G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
         "E 27-MAR-62 00:00:00 0.0\x00x\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
         "E\x09"
         "27-MAR-62\x0d\x0a",
         144),
     2, 0, kNoRule},
    {"blanks at the end",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62   \x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.5\xba"
                 "E  \x0d\x0a",
                 115),
     2, 0, kNoRule},
    {"lf only",
     std::string("G  WGS 84\x0aU  1\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0aW  STARTPL A 300.5\xbaN "
                 "11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0a",
                 191),
     0, 4, kLatitude},
    {"cr cr lf",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0d\x0a",
                 111),
     1, 0, kNoRule},
    {"waypoints on another datum",
     std::string(
         "G  European 1950\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aW  STARTPL A 270.0\xbaN "
         "11.3949170000\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
         202),
     0, 4, kLongitude},
    {"waypoints after a route",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aR  "
                 "16711680,test,1,-1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 226),
     1, 5, kRoutePoint},
    {"symbols after a waypoint",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aw "
                 "Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0d\x0aw "
                 "Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0d\x0aW  STARTPL A 47.2614500000\xbaN "
                 "11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 285),
     2, 0, kNoRule},
    {"symbol records repeated, then one alike but for a cr",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aw "
                 "Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0d\x0aw "
                 "Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0d\x0aw Waypoint,0,-1.0,16777215\x0dU  "
                 "01,7,,0.0\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 326),
     0, 6, kUtm},
    {"symbol records repeated, then one alike but for its end",
     std::string(
         "G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aw "
         "Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0d\x0aw Waypoint,0,-1.0,16777215,255,1,7\x0dU  "
         "0\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
         285),
     0, 5, kUtm},
    {"symbol first, long",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aw Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0d\x0aW  "
                 "STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 151),
     0, 3, kSymbolFirst},
    {"symbol after a track point",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aT  A 47.1\xbaN 11.2\xba"
                 "E 27-MAR-62 00:00:00 s 1000.0 0.0\x0d\x0aw "
                 "Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0d\x0aW  STARTPL A 47.2614500000\xbaN "
                 "11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 203),
     1, 0, kNoRule},
    {"cr in a symbol record",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aw "
                 "Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0dU  0\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 249),
     0, 4, kUtm},
    {"ctrl-z in a symbol record",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aw "
                 "Waypoint,0,-1.0,16777215,255,1,7,,0.0\x1a\x1aW  X A 1N 2E\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 258),
     1, 5, kStopped},
    {"nul in a symbol record",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aw "
                 "Waypoint,0,-1.0,16777215\x00,255,1,7,,0.0\x0d\x0aW  STARTPL A 47.2614500000\xbaN "
                 "11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 245),
     2, 0, kNoRule},
    {"other records",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aM  Kommentar zum "
                 "Wegpunkt, lang genug\x0d\x0aZ  noch ein Datensatz, lang genug\x0d\x0a"
                 "C  0 0 255 2 -1.0 etwas mehr Text hier\x0d\x0aW  STARTPL A 47.2614500000\xbaN "
                 "11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 317),
     2, 0, kNoRule},
    {"other record with cr",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aM  Kommentar zum "
                 "Wegpunkt\x0dG  Potsdam\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 241),
     0, 4, kDatum},
    {"records that act",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aU  1 und noch mehr Text, "
                 "lang genug\x0d\x0aG  WGS 84 und noch mehr, lang genug\x0d\x0aW  STARTPL A "
                 "47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 277),
     0, 5, kDatum},
    {"unit record late",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aU  0 und noch mehr Text, "
                 "lang genug\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 240),
     0, 4, kUtm},
    {"route record late",
     std::string(
         "G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0aR  16711680,test,1,-1,lang genug "
         "fuer alles\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
         "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
         248),
     1, 5, kRoutePoint},
    {"blank before a symbol",
     std::string("G  WGS 84\x0d\x0aU  1\x0d\x0aW  STARTPL A 47.2614500000\xbaN 11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a w "
                 "Waypoint,0,-1.0,16777215,255,1,7,,0.0\x0d\x0aW  STARTPL A 47.2614500000\xbaN "
                 "11.3949170000\xba"
                 "E 27-MAR-62 00:00:00 1260.000000 Startplatz Nord\x0d\x0a",
                 245),
     2, 0, kNoRule},
};

// Takes one row through the complete reading, so lines pass through the shortcuts wherever those
// are open, just as for a real file. The checks are EXPECT, not ASSERT: one wrong row reports all
// of its differences and the rows after it still run.
void expectAsGpsbabel(const Case& c) {
  // Each row starts from a fresh outcome and hands over the whole file at once. Datum, route and
  // symbol state therefore cannot carry over from one row to the next, and rows may be moved or
  // removed freely.
  const Outcome outcome = outcomeOf(Program::gpsbabel, c.bytes);
  // A count that is right for the wrong reason is possible here, for example one record lost and
  // another wrongly taken. The two checks below catch part of that, which is why the rows that
  // load everything also state that nothing was dropped.
  EXPECT_EQ(outcome.loaded, c.loaded) << c.name;
  EXPECT_EQ(outcome.firstDrop.line, c.dropLine) << c.name;
  // The rule can differ from what the text suggests. In "datum moves pole" the latitude is 90.0,
  // yet it is the longitude that cannot be folded back after the move to WGS 84.
  EXPECT_EQ(outcome.firstDrop.rule, c.rule) << c.name;
}

// Two pairs of rows show the splitting at work. "W", a blank, a CR and "X A 1N 2E" gives a record
// without fields and one that is no waypoint, so the line drops as kEmptyRecord; with "W  X A 1N
// 2E" after the CR the second piece loads and nothing is dropped. A null instead ends the text but
// not the line: "W  X", null, " A 300N 2E" is read as a waypoint without coordinates and loads.
TEST(GpsbabelReading, LoadsAndDropsAsGpsbabelDoes) {
  // The coordinate rows sit on both sides of a fold. On WGS 84 a latitude of 270 becomes 270 - 180
  // = 90 and is kept, while 270.0000001 stays above 90 and fails. A longitude of 540 becomes 180
  // and is kept. 26999.99 is taken as 269 degrees and 99.99 minutes, about 270.67, and fails. On
  // the datum Ghana 270N fails although WGS 84 keeps it, because only other datums go through
  // toWgs84() before the range check.
  for (const Case& c : kCases) expectAsGpsbabel(c);
}

// The shortcuts open only after a line has been read in full, with the first character seen and
// the run still going; the one for plain waypoints also needs WGS 84 and no route yet. That is why
// these files start with short G and U records, and why some change the datum or start a route
// midway: the shortcut must then close.
TEST(GpsbabelReading, TakesTheUsualLinesAtAGlanceAsGpsbabelReadsThem) {
  for (const Case& c : kShortcutCases) expectAsGpsbabel(c);
}

// A random line near the usual waypoint record: its fields drawn from pieces
// that keep or break each thing the shortcut looks at, the first piece of
// each choice three times in four.
std::string nearlyUsualWaypoint(std::mt19937_64& random) {
  // A quarter of the draws choose evenly among all the pieces, the first one included. With three
  // pieces the first therefore comes up 3/4 + 1/12 = 5/6 of the time. Put the usual piece first in
  // each list: the more often the other pieces win, the fewer lines the shortcut accepts and the
  // less the test checks.
  const auto pick = [&random](std::initializer_list<std::string_view> pieces) {
    const std::size_t at = random() % 4 != 0 ? 0 : random() % pieces.size();
    // An initializer_list has no index operator, hence the pointer from begin(). The result is
    // copied into a string of its own, nulls included, as the view carries its length.
    return std::string(pieces.begin()[at]);
  };
  // Used for both coordinates without knowing which one it makes, so a latitude may get a size or
  // a letter that fits only a longitude, and the other way round. Each call advances the shared
  // generator, so adding a draw here changes every line that follows for the same seed.
  const auto coordinate = [&]() {
    // Degrees within both ranges first, then values about the folds: 270 is the last whole
    // latitude that folds back to 90, and 54000 read as degrees and minutes is 540, the last such
    // longitude. The empty piece leaves a number that starts with its point, or no number at all.
    std::string field = pick({"47", "4", "100", "270", "999", "1000", "54000", "-4", "", "0x1"});
    // With the empty piece the digits drawn next join the whole part, so "47" and "123" become
    // 47123, which is no longer a plain number of degrees. The comma checks that the shortcut
    // treats it no more generously than the full reading does.
    field += pick({".", "", ","});
    const std::string_view digits = "0123456789";
    // Draws the number of decimals once, from 0 to 13, in the loop's first part; in the condition
    // it would be drawn anew on each pass. The range covers the fixed rows with nine, ten and
    // eleven decimals and goes a little beyond them.
    for (std::size_t i = 0, n = random() % 14; i < n; ++i) field += digits[random() % 10];
    // The byte or bytes between number and letter. Some of them change the number itself: "e3"
    // makes an exponent, "5" is one more decimal, and "x9" puts another digit behind a letter,
    // where it can count as a further number.
    field += pick({"\xba", "\xb0", "\xc2\xba", "", "'", "e3", "\t", "5", ".", "x9"});
    // N leads for the longitude too, so a longitude often carries the letter of the other axis,
    // which the full reading takes as 0. "N5" puts a digit behind the letter, and the empty piece
    // leaves the letter out.
    field += pick({"N", "S", "E", "W", "n", "", "NE", "N5"});
    return field;
  };
  // All three are waypoint records with at least one space after the W. The number of blanks
  // matters to a shortcut that looks at fixed places, but not to the full reading, which trims
  // them before it splits the fields.
  std::string line = pick({"W  ", "W ", "W   "});
  // "A" and the empty name are the awkward ones. "W  A A 47..." starts its fields with "A ", so
  // the reading takes the name for the column letter and the second A for the latitude. With an
  // empty name the same start is right, and the latitude follows at once. The tab in "X\tY" must
  // not split the name.
  line += pick({"STARTPL", "LANDEPL001", "ABCDEFGHIJKLMNOP", "A", "X\tY", "N1", ""});
  // The column between name and latitude is passed over whatever it holds, so " AB " and the empty
  // column of two spaces leave the latitude where it was. After an empty name the same pieces
  // shift the columns instead.
  line += pick({" A ", " AB ", "  ", " \x01 "});
  line += coordinate();
  // One line in eight ends its coordinates after the latitude. The full reading takes the missing
  // longitude as 0 and loads the waypoint, so the shortcut may say yes there too.
  if (random() % 8 != 0) {
    line += ' ';
    line += coordinate();
  }
  // Three pieces act on the reading beyond the coordinates: "U  0" behind a CR ends the run with
  // an error, two Ctrl-Z stop the file, and a null cuts the text. The piece with the null needs
  // its sv suffix, as the list is made of views and a bare literal would end at the null.
  line += pick({" 27-MAR-62 00:00:00 1260.000000 Startplatz Nord", " D T 1260", "", " ",
                " D T 1\r U  0", " D\x1a\x1aW", " D\x00x"sv, " 0.0  "});
  // The caller adds the line feed, so these give CR LF, LF alone and CR CR LF.
  line += pick({"\r", "", "\r\r"});
  return line;
}

// Each shortcut answers yes only where the full reading of the same line
// agrees. A file's first line is always read in full: the shortcuts wait for
// its first character.
TEST(GpsbabelReading, ShortcutsHoldOnlyWhereTheFullReadingAgrees) {
  // The sequence of mt19937_64 is laid down by the C++ standard, and the draws use a plain
  // remainder rather than a library distribution, whose results may differ between libraries. The
  // same lines thus come up on every platform.
  std::mt19937_64 random(20240611);
  // Counts the lines the shortcut accepted, for the check after the loop.
  int plain = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string line = nearlyUsualWaypoint(random);
    // The length is tested first, so loadsPlainly() is never asked about a line shorter than
    // usual::kShortestLine. A line it turns down is skipped: a refusal only sends the line to the
    // full reading and cannot make a result wrong.
    if (line.size() < usual::kShortestLine || !usual::loadsPlainly(line.data(), line.size())) {
      continue;
    }
    ++plain;
    // The line forms a file of its own, and that is what forces the full reading here. With
    // another line before it, the shortcut could open and the test would compare it with itself.
    const Outcome outcome = outcomeOf(Program::gpsbabel, line + "\n");
    // Exactly one: a line with "U  0" behind a CR would give 0, and so would a latitude that
    // cannot be folded into range. Either one shows that the shortcut said yes too early.
    EXPECT_EQ(outcome.loaded, 1U) << line;
    EXPECT_EQ(outcome.firstDrop.line, 0U) << line;
  }
  // Without this, a shortcut that refuses every line would pass, since the loop would check
  // nothing. The bound is far below the 200000 lines drawn, so it holds as long as at least one
  // line in twenty is accepted; changes to the pieces above can bring it down.
  EXPECT_GT(plain, 10000);
  // The second half turns to the other shortcut, which must find the lines that leave the
  // reading's state as it was. It needs its own count for the same reason as the first.
  int quiet = 0;
  const std::string_view bytes = "wMZC0,.- \t\r\x1a\x00\xbaGURWT";
  for (int i = 0; i < 100000; ++i) {
    std::string line;
    // 30 to 41 bytes, drawn once per line.
    for (std::size_t j = 0, n = 30 + random() % 12; j < n; ++j) {
      // Three bytes in four are the filler x, so the telling bytes stand apart and some lines hold
      // few of them. More of them would make the shortcut refuse nearly everything and leave
      // little to check.
      line += random() % 4 == 0 ? bytes[random() % bytes.size()] : 'x';
    }
    // The line will open its file, before any W or T record, so a symbol record there would end
    // the run with kSymbolFirst. The shortcut must not call such a line quiet.
    if (!usual::changesNothing(line.data(), line.size(), false)) continue;
    ++quiet;
    const Outcome outcome = outcomeOf(Program::gpsbabel, line + "\nW  X A 1N 2E\n");
    EXPECT_EQ(outcome.loaded, 1U) << line;
    EXPECT_EQ(outcome.firstDrop.line, 0U) << line;
  }
  // At least one line in a hundred has to be accepted, or the loop above has shown next to
  // nothing.
  EXPECT_GT(quiet, 1000);
}

// The run of y alone is 100 bytes longer than Line::kHeldBytes, so the line goes past what is held
// whatever that constant is. Its record is then read with an open end: the end is not trimmed, as
// more text follows unseen. That does no harm to a waypoint whose coordinates come early, whereas
// a G record cut off in this way counts as an unknown datum.
TEST(GpsbabelReading, ALineLongerThanTheHeldBytesIsReadByItsStart) {
  // The long line's coordinates stand in its first bytes.
  const std::string longLine =
      "G  WGS 84\r\nW  LONG A 1\xba"
      "N 2\xba"
      "E 27-MAR-62 00:00:00 0.0 " +
      std::string(Line::kHeldBytes + 100, 'y');
  // One waypoint from the long line and one from the line after it. The second shows that the
  // reading starts afresh after the line feed and takes none of the unheld bytes for a line of
  // their own.
  EXPECT_EQ(outcomeOf(Program::gpsbabel, longLine + "\r\nW  AFTER A 3\xba"
                                                    "N 4\xba"
                                                    "E\r\n")
                .loaded,
            2U);
  const Outcome outcome = outcomeOf(Program::gpsbabel, longLine +
                                                           "\r\nW  AFTER A 300\xba"
                                                           "N 4\xba"
                                                           "E\r\n");
  EXPECT_EQ(outcome.loaded, 0U);
  EXPECT_EQ(outcome.firstDrop.line, 3U);
  EXPECT_EQ(outcome.firstDrop.rule, kLatitude);
}

TEST(GpsbabelReading, AGzipFileLoadsNothing) {
  // GPSBabel reads a file that starts with 1F 8B through zlib; these fail.
  EXPECT_EQ(
      outcomeOf(Program::gpsbabel, std::string("\x1f\x8b\x08\x00\r\nW  X A 1N 2E\r\n", 20)).loaded,
      0U);
  const Outcome outcome = outcomeOf(Program::gpsbabel, "\x1f\x8bG  WGS 84\nW  X A 1N 2E\n");
  EXPECT_EQ(outcome.loaded, 0U);
  EXPECT_EQ(outcome.firstDrop.line, 1U);
  // The bytes after the two are an ordinary G record here, so the rule must come from the start
  // alone and not from anything that fails to unpack.
  EXPECT_EQ(outcome.firstDrop.rule, kCompressed);
  // Two bytes with nothing after them, not even a line feed, stop the reading without an error, so
  // no drop is noted. One line feed more and the file would fail as kCompressed.
  EXPECT_EQ(outcomeOf(Program::gpsbabel, "\x1f\x8b").firstDrop.line, 0U);  // read as empty
}

// Guards the texts that belong to the RuleIndex values. A new rule needs an enumerator before
// kRuleCount and an entry at the same place in the table, as the index is the only link between
// the two.
TEST(GpsbabelReading, EveryRuleSaysWhatItNeedsAndWhereItStands) {
  const ProgramRules& rules = rulesOf(Program::gpsbabel);
  EXPECT_EQ(rules.id, "gpsbabel");
  EXPECT_EQ(rules.name, "GPSBabel");
  // kRuleCount is the last enumerator and so equals the number of rules before it. The check finds
  // a missing or surplus entry, but not two entries in the wrong order.
  ASSERT_EQ(rules.rules.size(), kRuleCount);
  for (const Rule& rule : rules.rules) {
    // Only the openings are checked, so the wording after them can change without touching this
    // test. The rule's own text is printed on failure, because the loop has no index to show.
    EXPECT_TRUE(rule.requirement.starts_with("es ")) << rule.requirement;
    // All sources carry one and the same prefix. Moving a single rule to another state of GPSBabel
    // fails here, so the rules and this prefix have to change together.
    EXPECT_TRUE(rule.source.starts_with("GPSBabel/gpsbabel@da7ae596 ")) << rule.source;
  }
}

// GPSBabel's coordinates as its GPX output shows them (9 decimals).
TEST(GpsbabelCoordinates, ReadAsGpsbabelReadsThem) {
  // One text with its reading on either axis. The two differ mostly through the letter: a number
  // that ends in the other axis's letter gives 0, as 11.5E does for a latitude.
  struct Field {
    std::string_view text;
    double latitude;
    double longitude;
  };
  // Some values worked out: 4716.5N is 47 + 16.5/60 = 47.275. 361 is past 360 and is taken as 3
  // degrees and 61 minutes, 3 + 61/60 = 4.016666667. S 12 30 36 with tabs is -(12 + 30/60 +
  // 36/3600) = -12.51. Of the four numbers 1 2 3 4 the last replaces the degrees: 4 + 2/60 +
  // 3/3600 = 4.034166667.
  const Field fields[] = {
      {"47.2614500000\xbaN", 47.26145, 0},
      {"47.2614500000\xc2\xbaS", -47.26145, 0},
      {"N\t47\t15.687", 47.26145, 0},
      {"S\t12\t30\t36", -12.51, 0},
      {"4716.5N", 47.275, 0},
      {"999N", 0, 0},
      {"-11,5", -11.5, -11.5},
      {"1e5N", 5, 1000},
      {"11.5E", 0, 11.5},
      {"47-5", -5, -5},
      {"1\t2\t3\t4", 4.034166667, 4.034166667},
      {"0x1p3", 8.0175, 8.0175},
      {"12,5,3", 12.5, 12.5},
      {"N47.5S", 0, 0},
      {"47.5\xbaNE", 47.5, 0},
      {"361", 4.016666667, 4.016666667},
      {"-4716.5", -47.275, -47.275},
  };
  for (const Field& field : fields) {
    // The tolerance is half a unit of the ninth decimal, the most that the printed reference can
    // be off by rounding. A tighter one would fail on correct values such as 4.016666667.
    EXPECT_NEAR(readCoordinate(field.text, Axis::latitude), field.latitude, 5e-10) << field.text;
    EXPECT_NEAR(readCoordinate(field.text, Axis::longitude), field.longitude, 5e-10) << field.text;
  }
}

TEST(GpsbabelCoordinates, MoveToWgs84AsGpsbabelMovesThem) {
  // A name as a G record gives it, a point on that datum and the same point on WGS 84, each as
  // latitude, then longitude.
  struct Moved {
    std::string_view datum;
    Position from;
    Position to;
  };
  // The points lie in the north-east and the south-west, so a sign lost on either axis shows. Two
  // rows differ in an instructive way: WGS 72 moves only the latitude and leaves 11.5 as it is,
  // and Ghana moves nothing. The second row writes its datum in lower case, as the lookup takes no
  // account of case.
  const Moved moved[] = {
      {"European 1950", {47.5, 11.5}, {47.499144172, 11.498981676}},
      {"european 1950", {-33.9, -151.2}, {-33.899520337, -151.199543630}},
      {"OSGB36", {47.5, 11.5}, {47.501029794, 11.497563796}},
      {"NAD27 CONUS", {-33.9, -151.2}, {-33.897051879, -151.201557523}},
      {"WGS 72", {47.5, 11.5}, {47.500032227, 11.5}},
      {"Ghana", {-33.9, -151.2}, {-33.9, -151.2}},
      {"Tokyo mean", {47.5, 11.5}, {47.504827093, 11.506595430}},
  };
  for (const Moved& m : moved) {
    const int datum = lookUpDatum(m.datum);
    // ASSERT, because the lookup gives -1 for an unknown name and toWgs84() must not be called
    // with that. It leaves the whole test, so the rows after an unknown name are not run.
    ASSERT_GE(datum, 0) << m.datum;
    const Position to = toWgs84(m.from, datum);
    // Half a unit of the ninth decimal again, which on the ground is less than a tenth of a
    // millimetre.
    EXPECT_NEAR(to.latitude, m.to.latitude, 5e-10) << m.datum;
    EXPECT_NEAR(to.longitude, m.to.longitude, 5e-10) << m.datum;
  }
  // The negative result is what makes a G record end the run with kDatum.
  EXPECT_EQ(lookUpDatum("GRS67"), -1);  // an ellipsoid, not a datum
  // The reading compares its datum with kWgs84 to skip the shift and to open the waypoint
  // shortcut. If the name led to another index, the same points would take the longer way through
  // toWgs84(), where rounding can push a value at the limit over it.
  EXPECT_EQ(lookUpDatum("WGS 84"), kWgs84);
}

// The shortcut for the usual coordinates keeps only what the full reading
// keeps.
TEST(GpsbabelCoordinates, ThePlainShortcutKeepsOnlyWhatTheReadingKeeps) {
  // Restates the fold of coordinateFault() on one axis, which that file keeps to itself. A
  // latitude of 270 gives 90 and is kept, 271 gives 91 and is not. Only one of the two folds can
  // act, since a value raised from below the lower limit stays under the upper one. NaN counts as
  // not kept here, although the reading lets it pass, so this side is the stricter.
  const auto kept = [](double degrees, Axis axis) {
    const double limit = axis == Axis::latitude ? 90 : 180;
    if (degrees < -limit) degrees += 2 * limit;
    if (degrees > limit) degrees -= 2 * limit;
    return degrees >= -limit && degrees <= limit;
  };
  std::mt19937_64 random(7);
  // 40 of the 57 bytes are digits, so fields that look like numbers turn up often enough. The rest
  // are the bytes that can end a number or change its meaning: point, comma, sign, letters, both
  // bytes of a two-byte degree sign, and a space.
  const std::string_view bytes = "0123456789012345678901234567890123456789.-NSEWnsew\xba\xc2' x,e";
  int plain = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string field;
    // From 1 to 12 bytes, so the field is never empty.
    for (std::size_t j = 0, n = 1 + random() % 12; j < n; ++j)
      field += bytes[random() % bytes.size()];
    // The same text is tried on both axes because their ranges differ: 300 as a longitude folds to
    // -60 and is kept, while as a latitude it folds to 120 and is not.
    for (const Axis axis : {Axis::latitude, Axis::longitude}) {
      const char* const end = field.data() + field.size();
      // Takes up only fields that are plain to their last byte. A null pointer means the shortcut
      // refused, and an earlier end means it stopped before the field was over; in that case it
      // has vouched for part of the text only, while readCoordinate() would read all of it.
      if (endOfPlainCoordinate(field.data(), end, axis) != end) continue;
      ++plain;
      EXPECT_TRUE(kept(readCoordinate(field, axis), axis)) << field;
    }
  }
  // The count goes by field and axis, so one text can add two. It keeps the test from passing on a
  // shortcut that refuses everything.
  EXPECT_GT(plain, 10000);
}

// GPSBabel reads its numbers with atof(): strtod() in the C locale, which
// this test's process keeps.
void expectAsStrtod(const std::string& text) {
  // strtod() reads up to the first byte that does not belong to the number and gives 0 where there
  // is none, so texts such as "1.2.3" and "." have a defined answer too.
  const double expected = std::strtod(text.c_str(), nullptr);
  const double scanned = scanNumber(text, false);
  // The comparison is exact, to the last bit. Since 0 and -0 compare equal, the sign is checked as
  // well. Infinity equals itself, so 1e999 can be tested, but NaN would always fail; the texts
  // used here start with a digit or a point and thus never spell it.
  EXPECT_TRUE(scanned == expected && std::signbit(scanned) == std::signbit(expected))
      << text << ": strtod " << expected << ", scanned " << scanned;
}

TEST(GpsbabelNumbers, ReadAsStrtodReadsThem) {
  // The list goes to the edges of a double. 2.4703282292062327e-324 is just under half the
  // smallest one and gives 0, the next entry is just over and gives 4.94e-324.
  // 1.7976931348623158e308 still rounds to the largest double, and with a last digit of 9 it
  // becomes infinity. Unfinished forms fall back to the part that is complete: "1e+" is 1, "0x" is
  // 0.
  for (const char* text : {"0",
                           "1",
                           "47.26145",
                           "1260.000000",
                           "000.000100",
                           "1e5",
                           "1E+5",
                           "1e-5",
                           "1e",
                           "1e+",
                           "2.",
                           ".5",
                           ".",
                           "..5",
                           "1.2.3",
                           "1e999",
                           "1e-999",
                           "4.9406564584124654e-324",
                           "2.4703282292062327e-324",
                           "2.4703282292062328e-324",
                           "1.7976931348623157e308",
                           "1.7976931348623158e308",
                           "1.7976931348623159e308",
                           "2.2250738585072011e-308",
                           "9007199254740993",
                           "90071992547409930000000001e-10",
                           "0x",
                           "0x.",
                           "0x1p3",
                           "0X1P-3",
                           "0x1.8",
                           "0x.8p1",
                           "0xffffffffffffffffff",
                           "0x1.fffffffffffff8p0",
                           "0x1.fffffffffffff7ffp0",
                           "0x1p-1075",
                           "0x1.0000000000001p-1075",
                           "0x1p1024",
                           "0x1p",
                           "0x1p+"}) {
    expectAsStrtod(text);
  }
}

// Doubles near 270 lie 2^-44 apart, so the tie stands 2^-45 above 270. A correct reader must take
// every digit into account, as the last one decides between two neighbours.
TEST(GpsbabelNumbers, RoundTiesAndNearTiesAsStrtod) {
  // Halfway between 270 and the next double up, and just on either side.
  const std::string tie = "270.0000000000000284217094304040074348449707031250";
  // Exactly halfway goes to the neighbour with the even last bit, here 270 itself. The row
  // "latitude tie rounds to 270" depends on it: one double higher and the latitude would not fold
  // back to 90.
  expectAsStrtod(tie);
  // One more digit behind the tie puts the value above halfway, so it rounds up to 270 + 2^-44.
  expectAsStrtod(tie + "1");
  expectAsStrtod("270.0000000000000284217094304040074348449707031249999999999999999999");
  // 9007199254740993 is 2^53 + 1 and lies halfway between two doubles; alone it goes down to
  // ...992. The 1 in the 52nd decimal tips it up to ...994, so digits far beyond a double's
  // precision must not simply be dropped.
  expectAsStrtod("9007199254740993.0000000000000000000000000000000000000000000000000001");
  // The digits form 10^801 + 1, far beyond the range of a double, and the exponent brings the
  // value back to 10. Scaling in plain doubles would give infinity on the way.
  expectAsStrtod(std::string("1") + std::string(800, '0') + "1e-800");
  // The first digit that is not 0 stands at the 331st decimal, below half the smallest double, so
  // the result is 0.
  expectAsStrtod(std::string("0.") + std::string(330, '0') + "24703282292062327208828439643411");
}

TEST(GpsbabelNumbers, ReadManyRandomNumbersAsStrtod) {
  std::mt19937_64 random(20211209);
  // Two thirds of the characters are digits, so most texts begin with a readable number. The
  // others are the characters with a meaning in decimal and hexadecimal numbers, in orders that
  // often break off in the middle of an exponent or a prefix.
  const std::string_view alphabet = "0123456789012345678901234567890..eE+-xXpPaAfF";
  for (int i = 0; i < 200000; ++i) {
    // The first character is a digit or a point, which keeps out leading blanks, signs and the
    // words for infinity and NaN. Those are outside what this comparison covers.
    std::string text(1, "0123456789."[random() % 11]);
    const std::size_t length = random() % 30;
    for (std::size_t j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
    expectAsStrtod(text);
  }
  for (int i = 0; i < 200000; ++i) {
    // Long digit strings near the doubles' spacing.
    std::string text = std::to_string(random() % 1000);
    text += '.';
    // 10 to 69 decimals, many more than the 17 significant digits that identify a double, so the
    // reader has to round from a long tail.
    for (std::size_t j = 0, n = 10 + random() % 60; j < n; ++j) text += char('0' + random() % 10);
    if (random() % 2 != 0) {
      text += 'e';
      // The cast comes before the subtraction because the remainder is unsigned and would wrap
      // around instead of going below zero. The exponents run from -330 to 309 and so reach past
      // both ends of the range, to 0 and to infinity.
      text += std::to_string(static_cast<int>(random() % 640) - 330);
    }
    expectAsStrtod(text);
  }
}

TEST(GpsbabelNumbers, TakeACommaForThePointWhereAsked) {
  // The comma decides whether a waypoint survives: 270.5 as a latitude folds to 90.5 and ends the
  // run, whereas 270, as read without the comma, folds to 90 and is kept.
  EXPECT_EQ(scanNumber("270,5", true), 270.5);
  EXPECT_EQ(scanNumber("270,5", false), 270);
  // The comma serves in hexadecimal numbers too: 1 + 8/16 = 1.5. This value and 270.5 are exact as
  // doubles, so no tolerance is needed.
  EXPECT_EQ(scanNumber("0x1,8", true), 1.5);
}

}  // namespace
}  // namespace dravnik::readers

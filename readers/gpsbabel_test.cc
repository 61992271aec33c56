#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "readers/gpsbabel_rules.h"
#include "readers/gpsbabel_values.h"
#include "readers/program_reading.h"
#include "readers/readers.h"

namespace dravnik::readers {
namespace {

using namespace gpsbabel;  // NOLINT(google-build-using-namespace): the rules' names
using std::string_view_literals::operator""sv;

constexpr std::size_t kNoRule = Drop::kNone;

Outcome readByGpsbabel(const std::string& bytes) {
  const std::unique_ptr<FileReading> reading = makeFileReading();
  reading->push(bytes);
  reading->finish();
  return reading->outcome(Program::gpsbabel);
}

// The text as UTF-16BE after its byte order mark.
std::string utf16BigEndian(std::u16string_view text) {
  std::string bytes = "\xfe\xff";
  for (const char16_t unit : text) {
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
  std::string_view name;
  std::string bytes;
  std::uint64_t loaded;
  std::uint64_t dropLine;
  std::size_t rule;
};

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

TEST(GpsbabelReading, LoadsAndDropsAsGpsbabelDoes) {
  for (const Case& c : kCases) {
    const Outcome outcome = readByGpsbabel(c.bytes);
    EXPECT_EQ(outcome.loaded, c.loaded) << c.name;
    EXPECT_EQ(outcome.firstDrop.line, c.dropLine) << c.name;
    EXPECT_EQ(outcome.firstDrop.rule, c.rule) << c.name;
  }
}

TEST(GpsbabelReading, ALineLongerThanTheHeldBytesIsReadByItsStart) {
  // The long line's coordinates stand in its first bytes.
  const std::string longLine =
      "G  WGS 84\r\nW  LONG A 1\xba"
      "N 2\xba"
      "E 27-MAR-62 00:00:00 0.0 " +
      std::string(Line::kHeldBytes + 100, 'y');
  EXPECT_EQ(readByGpsbabel(longLine + "\r\nW  AFTER A 3\xba"
                                      "N 4\xba"
                                      "E\r\n")
                .loaded,
            2U);
  const Outcome outcome = readByGpsbabel(longLine +
                                         "\r\nW  AFTER A 300\xba"
                                         "N 4\xba"
                                         "E\r\n");
  EXPECT_EQ(outcome.loaded, 0U);
  EXPECT_EQ(outcome.firstDrop.line, 3U);
  EXPECT_EQ(outcome.firstDrop.rule, kLatitude);
}

TEST(GpsbabelReading, AGzipFileLoadsNothing) {
  // GPSBabel reads a file that starts with 1F 8B through zlib; these fail.
  EXPECT_EQ(readByGpsbabel(std::string("\x1f\x8b\x08\x00\r\nW  X A 1N 2E\r\n", 20)).loaded, 0U);
  const Outcome outcome = readByGpsbabel("\x1f\x8bG  WGS 84\nW  X A 1N 2E\n");
  EXPECT_EQ(outcome.loaded, 0U);
  EXPECT_EQ(outcome.firstDrop.line, 1U);
  EXPECT_EQ(outcome.firstDrop.rule, kCompressed);
  EXPECT_EQ(readByGpsbabel("\x1f\x8b").firstDrop.line, 0U);  // read as empty
}

TEST(GpsbabelReading, EveryRuleSaysWhatItNeedsAndWhereItStands) {
  const ProgramRules& rules = rulesOf(Program::gpsbabel);
  EXPECT_EQ(rules.id, "gpsbabel");
  EXPECT_EQ(rules.name, "GPSBabel");
  ASSERT_EQ(rules.rules.size(), kRuleCount);
  for (const Rule& rule : rules.rules) {
    EXPECT_TRUE(rule.requirement.starts_with("es ")) << rule.requirement;
    EXPECT_TRUE(rule.source.starts_with("GPSBabel/gpsbabel@da7ae596 ")) << rule.source;
  }
}

// GPSBabel's coordinates as its GPX output shows them (9 decimals).
TEST(GpsbabelCoordinates, ReadAsGpsbabelReadsThem) {
  struct Field {
    std::string_view text;
    double latitude;
    double longitude;
  };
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
    EXPECT_NEAR(readCoordinate(field.text, Axis::latitude), field.latitude, 5e-10) << field.text;
    EXPECT_NEAR(readCoordinate(field.text, Axis::longitude), field.longitude, 5e-10) << field.text;
  }
}

TEST(GpsbabelCoordinates, MoveToWgs84AsGpsbabelMovesThem) {
  struct Moved {
    std::string_view datum;
    Position from;
    Position to;
  };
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
    ASSERT_GE(datum, 0) << m.datum;
    const Position to = toWgs84(m.from, datum);
    EXPECT_NEAR(to.latitude, m.to.latitude, 5e-10) << m.datum;
    EXPECT_NEAR(to.longitude, m.to.longitude, 5e-10) << m.datum;
  }
  EXPECT_EQ(lookUpDatum("GRS67"), -1);  // an ellipsoid, not a datum
  EXPECT_EQ(lookUpDatum("WGS 84"), kWgs84);
}

// The shortcut for the usual coordinates keeps only what the full reading
// keeps.
TEST(GpsbabelCoordinates, ThePlainShortcutKeepsOnlyWhatTheReadingKeeps) {
  const auto kept = [](double degrees, Axis axis) {
    const double limit = axis == Axis::latitude ? 90 : 180;
    if (degrees < -limit) degrees += 2 * limit;
    if (degrees > limit) degrees -= 2 * limit;
    return degrees >= -limit && degrees <= limit;
  };
  std::mt19937_64 random(7);
  const std::string_view bytes = "0123456789012345678901234567890123456789.-NSEWnsew\xba\xc2' x,e";
  int plain = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string field;
    for (std::size_t j = 0, n = 1 + random() % 12; j < n; ++j)
      field += bytes[random() % bytes.size()];
    for (const Axis axis : {Axis::latitude, Axis::longitude}) {
      const char* const end = field.data() + field.size();
      if (endOfPlainCoordinate(field.data(), end, axis) != end) continue;
      ++plain;
      EXPECT_TRUE(kept(readCoordinate(field, axis), axis)) << field;
    }
  }
  EXPECT_GT(plain, 10000);
}

// GPSBabel reads its numbers with atof(): strtod() in the C locale, which
// this test's process keeps.
void expectAsStrtod(const std::string& text) {
  const double expected = std::strtod(text.c_str(), nullptr);
  const double scanned = scanNumber(text, false);
  EXPECT_TRUE(scanned == expected && std::signbit(scanned) == std::signbit(expected))
      << text << ": strtod " << expected << ", scanned " << scanned;
}

TEST(GpsbabelNumbers, ReadAsStrtodReadsThem) {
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

TEST(GpsbabelNumbers, RoundTiesAndNearTiesAsStrtod) {
  // Halfway between 270 and the next double up, and just on either side.
  const std::string tie = "270.0000000000000284217094304040074348449707031250";
  expectAsStrtod(tie);
  expectAsStrtod(tie + "1");
  expectAsStrtod("270.0000000000000284217094304040074348449707031249999999999999999999");
  expectAsStrtod("9007199254740993.0000000000000000000000000000000000000000000000000001");
  expectAsStrtod(std::string("1") + std::string(800, '0') + "1e-800");
  expectAsStrtod(std::string("0.") + std::string(330, '0') + "24703282292062327208828439643411");
}

TEST(GpsbabelNumbers, ReadManyRandomNumbersAsStrtod) {
  std::mt19937_64 random(20211209);
  const std::string_view alphabet = "0123456789012345678901234567890..eE+-xXpPaAfF";
  for (int i = 0; i < 200000; ++i) {
    std::string text(1, "0123456789."[random() % 11]);
    const std::size_t length = random() % 30;
    for (std::size_t j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
    expectAsStrtod(text);
  }
  for (int i = 0; i < 200000; ++i) {
    // Long digit strings near the doubles' spacing.
    std::string text = std::to_string(random() % 1000);
    text += '.';
    for (std::size_t j = 0, n = 10 + random() % 60; j < n; ++j) text += char('0' + random() % 10);
    if (random() % 2 != 0) {
      text += 'e';
      text += std::to_string(static_cast<int>(random() % 640) - 330);
    }
    expectAsStrtod(text);
  }
}

TEST(GpsbabelNumbers, TakeACommaForThePointWhereAsked) {
  EXPECT_EQ(scanNumber("270,5", true), 270.5);
  EXPECT_EQ(scanNumber("270,5", false), 270);
  EXPECT_EQ(scanNumber("0x1,8", true), 1.5);
}

}  // namespace
}  // namespace dravnik::readers

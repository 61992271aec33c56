// How GPSBabel 1.7 reads a waypoint file in the CompeGPS layout (its format
// "compegps"): which records it takes as waypoints, and which make it end the
// run with an error, after which it writes nothing at all.
//
// GPSBabel takes the file line by line. A line ends at LF, CR LF, a lone CR
// or a Ctrl-Z (0x1A); a Ctrl-Z where a line would begin ends the file, and a
// NUL byte ends what is read of a line. A file whose first character is a
// UTF-16 byte order mark is read as UTF-16 from there on. A line is trimmed
// of bytes up to the space (0x20) at both ends, a line without a space is
// passed over, and the first byte names the record, the rest after the first
// space its fields:
//   G  the datum: one that GPSBabel does not know ends the run;
//   U  the coordinate system: anything but a leading "1" ends the run;
//   R  a route: every W record after it is a route point, not a waypoint;
//   W  a waypoint; a latitude or longitude that GPSBabel cannot fold into
//      ±90° and ±180° ends the run;
//   w  the waypoint's symbol: before any W or T record it ends the run;
//   T  a track point.
// Other records are passed over. A file that starts with the bytes 1F 8B
// GPSBabel reads through zlib as gzip; such a file counts here as one it
// cannot read, as any that is not a whole gzip stream is.
//
// The reading is in files of its own: shortcuts for the usual lines
// (gpsbabel_usual.cc); the record walk (gpsbabel_records.cc) over the lines
// as gpsbabel_lines.h sees them; UTF-16 (gpsbabel_utf16.cc); coordinates
// (gpsbabel_coordinates.cc), numbers (gpsbabel_numbers.cc,
// gpsbabel_decimals.cc) and datums (gpsbabel_datums.cc).
#include <array>
#include <cstddef>
#include <memory>

#include "readers/gpsbabel_reading.h"
#include "readers/gpsbabel_rules.h"
#include "readers/gpsbabel_usual.h"
#include "readers/program_reading.h"
#include "readers/programs.h"
#include "readers/readers.h"

namespace dravnik::readers {
namespace {

using gpsbabel::RuleIndex;
using enum gpsbabel::RuleIndex;

constexpr std::array<Rule, kRuleCount> kRules = {{
    {"es braucht eine unkomprimierte Textdatei (eine Datei, die mit den Bytes 1F 8B beginnt, "
     "liest es als gzip)",
     "", "", "GPSBabel/gpsbabel@da7ae596 gbfile.cc:172"},
    {"es braucht nach der UTF-16-Kennung (FF FE oder FE FF am Anfang) gültiges UTF-16 mit CR LF "
     "oder LF als Zeilenende",
     "", "", "GPSBabel/gpsbabel@da7ae596 gbfile.cc:1066"},
    {"es liest nur bis zu einem Strg-Z (Byte 1A) am Zeilenanfang, in UTF-16 bis zu einem "
     "Nullzeichen",
     "", "", "GPSBabel/gpsbabel@da7ae596 gbfile.cc:1174"},
    {"es liest eine Datei, die mit FF FE oder FE FF beginnt, als UTF-16", "", "",
     "GPSBabel/gpsbabel@da7ae596 gbfile.cc:1187"},
    {"es braucht ein Kartendatum, das es kennt, etwa „G  WGS 84“", "", "",
     "GPSBabel/gpsbabel@da7ae596 compegps.cc:404"},
    {"es braucht Koordinaten in Länge und Breite („U  1“), UTM („U  0“) liest es nicht", "", "",
     "GPSBabel/gpsbabel@da7ae596 compegps.cc:412"},
    {"es braucht „U  1“ als Koordinatensystem", "", "",
     "GPSBabel/gpsbabel@da7ae596 compegps.cc:414"},
    {"es braucht vor jeder Symbolzeile („w“) eine Wegpunktzeile („W“)", "", "",
     "GPSBabel/gpsbabel@da7ae596 compegps.cc:435"},
    {"es liest W-Zeilen nach einer Routenzeile („R“) als Routenpunkte, nicht als Wegpunkte", "", "",
     "GPSBabel/gpsbabel@da7ae596 compegps.cc:427"},
    {"es braucht nach „W“ weitere Angaben in derselben Zeile (eine Zeile endet für es auch an CR "
     "und Strg-Z, ihr Text an einem Nullbyte)",
     "", "", "GPSBabel/gpsbabel@da7ae596 compegps.cc:394"},
    {"es braucht Breiten bis 270° (Zahlen über 360 liest es als Grad und Minuten, 4716 als 47° "
     "16′)",
     "", "", "GPSBabel/gpsbabel@da7ae596 waypt.cc:598"},
    {"es braucht Längen bis 540° (Zahlen über 360 liest es als Grad und Minuten, 1123 als 11° "
     "23′)",
     "", "", "GPSBabel/gpsbabel@da7ae596 waypt.cc:602"},
}};

}  // namespace

const ProgramRules& gpsbabelRules() {
  static const ProgramRules rules{Program::gpsbabel, "gpsbabel", "GPSBabel", kRules};
  return rules;
}

namespace gpsbabel {

// Each line to the reading that takes it: the shortcuts of gpsbabel_usual.cc
// for the lines they may take, the record walk of gpsbabel_records.cc for
// the rest. In a file apart from both, so that each stays a function of its
// own and a line costs one jump to it.
void Reading::line(const Line& line) {
  const std::size_t size = line.bytes.size();
  if (shortcuts_ == Shortcuts::none || size < usual::kShortestLine || line.length != size) {
    readLine(line);
  } else if (line.bytes[0] == 'W' && line.bytes[1] == ' ') {
    readWaypointLine(line);
  } else {
    readOtherLine(line);
  }
}

}  // namespace gpsbabel

std::unique_ptr<ProgramReading> makeGpsbabelReading() {
  return std::make_unique<gpsbabel::Reading>();
}

}  // namespace dravnik::readers

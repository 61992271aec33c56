// How Logfly reads a waypoint file (src/utils/geo/wayp-read.js, readFile).
//
// Logfly reads the whole file into a JavaScript string, decoding UTF-8 as
// Node does (logfly_units.h). It then picks the format by looking for texts
// anywhere in the file, in this order: "OziExplorer", "<kml xmlns", "<?xml version="1.0"" or
// "version="1.1"", "rwdir" or "Rwdir"; only where none of them occurs and the
// first two lines are a CompeGPS header does it read CompeGPS records. Then
// every line from the third on is searched (unanchored) with one regular
// expression, and a waypoint is kept when its latitude and longitude, rounded
// to five decimals, are not 0.
//
// The expression works on UTF-16 code units, so the lines are looked at as
// units here too (logfly_expression.h); the other formats are in
// logfly_formats.h. The usual line is read quickly, in one pass
// (logfly_quick.h), and handed to that general reading where it is unusual.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "readers/logfly_expression.h"
#include "readers/logfly_formats.h"
#include "readers/logfly_quick.h"
#include "readers/logfly_scan.h"
#include "readers/logfly_units.h"
#include "readers/program_reading.h"
#include "readers/programs.h"

namespace dravnik::readers {
namespace {

using namespace logfly;

enum LogflyRule : std::size_t {
  kFileSize,
  kOziText,
  kKmlText,
  kGpxText,
  kCupText,
  kThreeLines,
  kDatumLine,
  kUnitLine,
  kHeaderLines,
  kNameAndA,
  kLatitude,
  kLongitude,
  kDate,
  kTime,
  kAltitude,
  kNotZero,
  kRuleCount
};

constexpr std::array<Rule, kRuleCount> kRules = {{
    {"es braucht eine Datei von höchstens 536870887 Bytes", "", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:10"},
    {"es braucht eine Datei ohne den Text „OziExplorer“ (sonst liest es sie als "
     "OziExplorer-Datei)",
     "", "", "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:15"},
    {"es braucht eine Datei ohne den Text „<kml xmlns“ (sonst liest es sie als KML-Datei)", "", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:18"},
    {"es braucht eine Datei ohne die Texte „<?xml version=\"1.0\"“ und „version=\"1.1\"“ (sonst "
     "liest es sie als GPX-Datei)",
     "", "", "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:21"},
    {"es braucht eine Datei ohne die Texte „rwdir“ und „Rwdir“ (sonst liest es sie als "
     "SeeYou-Datei)",
     "", "", "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:24"},
    {"es braucht mehr als zwei Zeilen", "", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-common.js:233"},
    {"es braucht „G  WGS 84“ in der ersten Zeile", "", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-common.js:237"},
    {"es braucht „U  1“ in der zweiten Zeile", "", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-common.js:241"},
    {"es liest die ersten zwei Zeilen nie als Wegpunkt", "", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:172"},
    {"es braucht „W“, zwei Leerzeichen, einen Namen aus mindestens zwei Buchstaben, Ziffern, _ "
     "oder Leerzeichen und dann „A“",
     "", "", "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:163"},
    {"es braucht die Breite mit Dezimalpunkt, dann ein Zeichen wie ° und N oder S", "-n", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:163"},
    {"es braucht die Länge mit Dezimalpunkt, dann ein Zeichen wie ° und E oder W", "-n", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:163"},
    {"es braucht das Datum in der Form 27-MAR-62", "-d", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:165"},
    {"es braucht die Uhrzeit in der Form 00:00:00 und danach ein Leerzeichen", "-t", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:165"},
    {"es braucht die Höhe als Zahl und danach ein Leerzeichen, eine Beschreibung oder CR LF als "
     "Zeilenende",
     "", "", "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:166"},
    {"es braucht Breite und Länge, auf fünf Stellen gerundet, ungleich 0", "", "",
     "giloutho/Logfly@40a9a9ab src/utils/geo/wayp-read.js:190"},
}};

constexpr std::array<std::size_t, 6> kPartRule = {kNameAndA, kLatitude, kLongitude,
                                                  kDate,     kTime,     kAltitude};

bool isWaypointRecord(const Line& line) {
  return line.bytes.size() >= 2 && line.bytes[0] == 'W' && line.bytes[1] == ' ';
}

// ---------------------------------------------------------------------------

// V8's longest string: Node's readFileSync(path, 'utf8') throws on a file of
// this many bytes or more, before it decodes them, whatever they decode to.
constexpr std::uint64_t kLongestString = (std::uint64_t{1} << 29U) - 24;

class LogflyReading final : public ProgramReading {
 public:
  void line(const Line& line) override {
    countBytes(line);
    // Most often the symbol record again: what came of it holds.
    if (otherLine_.recalls(line.bytes) && line.number > 2 && !cupReading_) {
      noteQuickLine(line, otherLine_.marks());
      return;
    }
    readLine(line);
  }

  void end(std::uint64_t lines, bool endsWithLineFeed) override {
    if (sizeOutcome_.firstDrop.line != 0) {
      outcome_ = sizeOutcome_;
      return;
    }
    for (std::size_t format = 0; format < kFormats; ++format) {
      if (!formatSeen_[format]) continue;
      outcome_ = formatOutcome_[format];
      if (format == kOzi) outcome_.loaded = oziLoaded_;
      if (format == kCup) outcome_.loaded = cupLoaded_;
      return;
    }
    // testCompeGPS: more than two pieces after split('\n'), two line feeds.
    const bool twoLineFeeds = lines > 2 || (lines == 2 && endsWithLineFeed);
    if (lines == 0) {
      outcome_ = Outcome{};
    } else if (!twoLineFeeds) {
      outcome_ = lines == 1 ? firstLine_ : secondLine_;
      outcome_.firstDrop.rule = kThreeLines;
    } else if (!datumFound_) {
      outcome_ = firstLine_;
      outcome_.firstDrop.rule = kDatumLine;
    } else if (!unitFound_) {
      outcome_ = secondLine_;
      outcome_.firstDrop.rule = kUnitLine;
    } else {
      outcome_ = compeOutcome_;
    }
  }

  const Outcome& outcome() const override { return outcome_; }

 private:
  [[gnu::noinline]] void readLine(const Line& line) {
    if (!readQuickly(line)) readFully(line);
  }

  // The usual line of a CompeGPS file (logfly_quick.h); false, with nothing
  // done, where the general reading must look at it.
  bool readQuickly(const Line& line) {
    if (line.number <= 2 || cupReading_ || line.bytes.size() != line.length) return false;
    const Text text{line.bytes.data(), line.bytes.size()};
    Marks marks;
    if (!startsRecord(text)) {
      if (readOtherLine(text, marks) == Quick::unsure) return false;
      otherLine_.keep(text, marks);
      noteQuickLine(line, marks);
      return true;
    }
    QuickCoordinates at;  // written where the record matched
    const Quick quick = readRecordQuickly(line.bytes, buffer_, lastRecordMatched_, marks, at);
    lastRecordMatched_ = quick == Quick::matched;
    if (quick == Quick::unsure) return false;
    if (quick == Quick::noMatch) {
      noteQuickLine(line, marks);
      return true;
    }
    if (marks.formats != 0) noteFormats(line, marks);
    // Degrees that begin with another digit than 0 are not 0.
    if (line.bytes[at.latitude] != '0' && line.bytes[at.longitude] != '0') {
      ++compeOutcome_.loaded;
      return true;
    }
    const auto part = [&line](std::size_t from, std::size_t to) {
      return std::span<const char>(line.bytes.data() + from, to - from);
    };
    countWaypoint(
        line,
        {part(at.latitude, at.latitudePoint), part(at.latitudePoint + 1, at.latitudeEnd),
         part(at.longitude, at.longitudePoint), part(at.longitudePoint + 1, at.longitudeEnd)});
    return true;
  }

  // A line read quickly that matched nowhere.
  void noteQuickLine(const Line& line, const Marks& marks) {
    if (marks.formats != 0) noteFormats(line, marks);
    if (isWaypointRecord(line) && compeOutcome_.firstDrop.line == 0) noteFailure(line);
  }

  void noteFormats(const Line& line, const Marks& marks) {
    noteFormats(line, [&marks](std::size_t format) { return (marks.formats >> format) & 1U; });
  }

  [[gnu::noinline]] void readFully(const Line& line) {
    const LineScan scan = scanLine(line.bytes);
    noteFormats(line, [&scan](std::size_t format) { return scan.format[format]; });
    if (line.number <= 2) {
      readHeaderLine(line);
    } else {
      readRecord(line);
    }
    readAsOzi(line, scan);
    readAsCup(line, scan);
  }

  template <typename Found>
  void noteFormats(const Line& line, Found found) {
    for (std::size_t format = 0; format < kFormats; ++format) {
      if (found(format) && !formatSeen_[format]) {
        formatSeen_[format] = true;
        noteDrop(formatOutcome_[format], line, kOziText + format);
      }
    }
  }

  void countBytes(const Line& line) {
    bytes_ += line.length + (line.lineFeed ? 1 : 0);
    if (bytes_ >= kLongestString) noteDrop(sizeOutcome_, line, kFileSize);
  }

  void readHeaderLine(const Line& line) {
    Outcome& shown = line.number == 1 ? firstLine_ : secondLine_;
    noteDrop(shown, line, kThreeLines);
    if (line.number == 1) {
      datumFound_ = holdsWithoutSpaces(line.bytes, "GWGS84");
    } else {
      unitFound_ = holdsWithoutSpaces(line.bytes, "U1");
    }
    if (isWaypointRecord(line)) noteDrop(compeOutcome_, line, kHeaderLines);
  }

  void readRecord(const Line& line) {
    const Search search = searchRecord(line.bytes);
    if (search.matched) {
      countWaypoint(line, search.coordinates);
    } else if (isWaypointRecord(line)) {
      noteFailure(line);
    }
  }

  void countWaypoint(const Line& line, const Coordinates& at) {
    if (!roundsToZero(at.latitudeWhole, at.latitudeFraction) &&
        !roundsToZero(at.longitudeWhole, at.longitudeFraction)) {
      ++compeOutcome_.loaded;
    } else if (isWaypointRecord(line)) {
      noteDrop(compeOutcome_, line, kNotZero);
    }
  }

  // A waypoint record the expression finds nowhere.
  void noteFailure(const Line& line) {
    const Part part = failingPart(line.bytes);
    noteDrop(compeOutcome_, line,
             part == Part::none ? kNameAndA : kPartRule[static_cast<std::size_t>(part)]);
  }

  // readOzi: a line of at least 15 comma-separated fields whose third and
  // fourth (latitude, longitude) are not Number 0.
  void readAsOzi(const Line& line, const LineScan& scan) {
    if (scan.commas < 14) return;
    const auto field = [&](std::size_t index) {
      const std::size_t from = scan.comma[index - 1] + 1;
      return line.bytes.subspan(from, scan.comma[index] - from);
    };
    if (!numberIsZero(field(2)) && !numberIsZero(field(3))) ++oziLoaded_;
  }

  // readCup: the first line names the fields; each later line that is not
  // empty is a waypoint where it has the latitude and longitude fields, up
  // to a line holding "task". A line too short for the fields it reads
  // throws, and then nothing is loaded.
  void readAsCup(const Line& line, const LineScan& scan) {
    if (line.number == 1) {
      cupHeader_ = readCupHeader(line.bytes);
      cupReading_ = cupHeader_.good;
      return;
    }
    if (!cupReading_) return;
    if (scan.task) {
      cupReading_ = false;
      return;
    }
    if (line.length == 0) return;
    const std::size_t fields = scan.commas + 1;
    if (fields < cupHeader_.fieldsNeeded) {
      // readCup's catch calls log.error, which wayp-common.js never
      // declares: the ReferenceError leaves readFile with no waypoint.
      cupReading_ = false;
      cupLoaded_ = 0;
      return;
    }
    if (cupHeader_.latitude < fields && cupHeader_.longitude < fields) ++cupLoaded_;
  }

  TextBuffer buffer_;
  bool lastRecordMatched_ = true;  // which way readRecord tries first
  OtherLineMemo otherLine_;
  Outcome outcome_;
  Outcome compeOutcome_;
  Outcome sizeOutcome_;
  std::array<Outcome, kFormats> formatOutcome_;
  std::array<bool, kFormats> formatSeen_{};
  Outcome firstLine_;
  Outcome secondLine_;
  bool datumFound_ = false;
  bool unitFound_ = false;
  std::uint64_t bytes_ = 0;
  std::uint64_t oziLoaded_ = 0;
  CupHeader cupHeader_;
  bool cupReading_ = false;
  std::uint64_t cupLoaded_ = 0;
};

}  // namespace

const ProgramRules& logflyRules() {
  static const ProgramRules rules{Program::logfly, "logfly", "Logfly", kRules};
  return rules;
}

std::unique_ptr<ProgramReading> makeLogflyReading() { return std::make_unique<LogflyReading>(); }

}  // namespace dravnik::readers

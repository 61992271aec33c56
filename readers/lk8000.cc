// How LK8000 reads a CompeGPS waypoint file (*.wpt), as built for Linux and
// Kobo: without UNICODE, its text UTF-8 (LK8000/LK8000@14012830,
// Common/Source/Waypoints/ReadFile.cpp and ParseCOMPE.cpp).
//
// LK8000 ends a line at LF, CR or CR LF, cuts it at its first NUL, converts
// it from Windows-1252 to UTF-8 unless the whole line is valid UTF-8 already,
// and trims ASCII white space from both ends. Every length and position below
// is in bytes of that converted, trimmed line. Before the first waypoint
// comes the header: blank lines and lines that begin with "B" or "*" are
// skipped, and the first other line decides. "G  WGS 84" must be followed
// directly by "U  1"; a header of another format makes LK8000 read the file
// as that format; anything else is taken as a header all the same and
// passed over, and the file is read as CompeGPS (the .wpt suffix decides).
// Then each waypoint record must hold, one space apart: "W", one or two
// spaces, a name without spaces, "A", latitude, "º" (U+00BA), N or S,
// longitude, "º", E or W, date, time, altitude and a description. LK8000
// copies the altitude from the space before it and so loses its last
// character: "1400" reads as 140, and a one-character altitude as nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "readers/lk8000_record.h"
#include "readers/lk8000_rules.h"
#include "readers/lk8000_text.h"
#include "readers/lk8000_usual_record.h"
#include "readers/program_reading.h"
#include "readers/programs.h"

namespace dravnik::readers {
namespace lk8000 {
namespace {

// The sources are spelled out whole: the table is data.
constexpr std::array<Rule, kRuleCount> kRules = {{
    {"es braucht „G  WGS 84“ als erste Zeile: die erste Zeile überliest es als Kopfzeile", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ReadFile.cpp:137"},
    {"es braucht eine CompeGPS-Kopfzeile: mit dieser ersten Zeile liest es die Datei als "
     "SeeYou-, OziExplorer- oder WinPilot-Datei",
     "", "", "LK8000/LK8000@14012830 Common/Source/Waypoints/ReadFile.cpp:100"},
    {"es braucht „U  1“ in der Zeile direkt nach „G  WGS 84“", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ReadFile.cpp:85"},
    {"es braucht Zeilen von mindestens 65 Zeichen", "-n -d -t -c", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:28"},
    {"es braucht den Namen nach „W“ und höchstens zwei Leerzeichen", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:57"},
    {"es braucht Namen ohne Leerzeichen und dahinter „A“", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:96"},
    {"es braucht das Gradzeichen º (0xBA) hinter der Breite", "-n", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:124"},
    {"es braucht Breiten von höchstens 15 Zeichen bis zum nächsten Gradzeichen º", "-n", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:134"},
    {"es braucht N oder S direkt hinter dem Gradzeichen der Breite", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:148"},
    {"es braucht ein Leerzeichen hinter N oder S", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:161"},
    {"es braucht das Gradzeichen º (0xBA) hinter der Länge", "-n", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:176"},
    {"es braucht Längen von höchstens 15 Zeichen bis zum nächsten Gradzeichen º", "-n", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:185"},
    {"es braucht E oder W direkt hinter dem Gradzeichen der Länge", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:199"},
    {"es braucht ein Leerzeichen hinter E oder W", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:212"},
    {"es braucht hinter dem Datum noch Uhrzeit, Höhe und Beschreibung", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:228"},
    {"es braucht eine Uhrzeit, ein Leerzeichen hinter dem Datum", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:237"},
    {"es braucht hinter der Uhrzeit noch Höhe und Beschreibung", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:251"},
    {"es braucht eine Höhe, ein Leerzeichen hinter der Uhrzeit", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:260"},
    {"es braucht ab der Höhe noch mindestens 8 Zeichen (Höhe, Leerzeichen, Beschreibung)", "-n -c",
     "", "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:269"},
    {"es braucht eine Beschreibung hinter der Höhe", "-c", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:284"},
    {"es braucht Höhen von höchstens 15 Zeichen", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:293"},
    {"es braucht Beschreibungen von höchstens 499 Zeichen", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:310"},
    {"es braucht Breiten zwischen -90 und 90 Grad", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:329"},
    {"es braucht Längen zwischen -180 und 180 Grad", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:335"},
    {"es braucht Höhen aus mindestens zwei Zeichen: es liest sie ohne ihr letztes Zeichen, "
     "als Zahl, danach allenfalls m oder f",
     "-n", "", "LK8000/LK8000@14012830 Common/Source/Waypoints/ParseCOMPE.cpp:339"},
    {"es nimmt den 9980. Wegpunkt, heißt er „TAKEOFF“, als Startplatz statt in die Liste", "", "",
     "LK8000/LK8000@14012830 Common/Source/Waypoints/ReadFile.cpp:213"},
}};

// --- The file -------------------------------------------------------------------

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// ReadFile.cpp:100-124: headers of the other formats LK8000 reads.
bool otherFormatHeader(std::string_view line) {
  return startsWith(line, "name,code,country") || startsWith(line, "Title,Code,Country") ||
         startsWith(line, "OziExplorer Waypoint File") || startsWith(line, "1,") ||
         startsWith(line, "21,");  // RESWP_END + 2
}

// WayPointList holds NUMRESWP (20) virtual waypoints before the file's; a
// waypoint numbered RESWP_ID (9999) and named TAKEOFF (in English, the
// default language) replaces the virtual takeoff (Defines.h:371, 375).
constexpr std::uint64_t kTakeoffIndex = 9999 - 20;

class Lk8000Reading final : public ProgramReading {
 public:
  void line(const Line& line) override {
    // Among the records, the usual lines are decided by their bytes alone: a
    // line that short is whole.
    static_assert(UsualRecord::kLongest < Line::kHeldBytes);
    if (stage_ == Stage::records && line.length <= UsualRecord::kLongest) {
      if (!line.bytes.empty() && line.bytes.front() == 'W') {
        recordLine(line);
        return;
      }
      if (!canHoldRecord(line.bytes)) return;
    }
    anyLine(line);
  }

  void end(std::uint64_t /*lines*/, bool /*endsWithLineFeed*/) override {
    // The file ended right after "G  WGS 84".
    if (stage_ == Stage::unitRecord) {
      const Line header{std::span<const char>(headerShown_.data(), headerShownLength_),
                        headerLength_, true, headerNumber_};
      noteDrop(outcome_, header, kUnitRecord);
      stage_ = Stage::refused;
    }
  }

  const Outcome& outcome() const override { return outcome_; }

 private:
  enum class Stage : std::uint8_t { header, unitRecord, records, otherFormat, refused };

  static std::string_view view(std::span<const char> bytes) { return {bytes.data(), bytes.size()}; }

  // Whether a line that does not begin with "W", read where the records are,
  // can hold a record all the same: where white space comes first, or where
  // a CR before its end begins a line of LK8000's own.
  static bool canHoldRecord(std::span<const char> bytes) {
    return !bytes.empty() && (isAsciiSpace(bytes.front()) ||
                              std::memchr(bytes.data(), '\r', bytes.size() - 1) != nullptr);
  }

  // A line that begins with "W", read where the records are.
  [[gnu::noinline]] void recordLine(const Line& line) {
    const UsualVerdict usual = usual_.check(line.bytes);
    if (usual.kind == UsualVerdict::undecided) {
      anyLine(line);
      return;
    }
    usualRecord(line, usual);
  }

  // A line that begins with "W", as the usual check decided it.
  void usualRecord(const Line& line, const UsualVerdict& usual) {
    std::size_t rule = kLineLength;
    if (usual.kind == UsualVerdict::loaded) {
      rule = takeWaypoint(usual.name) ? kNoRule : kTakeoffName;
    }
    // Only the first drop is kept: the call is spared on the others.
    if (rule != kNoRule && outcome_.firstDrop.line == 0 && line.bytes.size() >= 2 &&
        line.bytes[1] == ' ') {
      noteDrop(outcome_, line, rule);
    }
  }

  // Adds the waypoint named name to the list, or, being the takeoff, puts it
  // in the virtual takeoff's place instead.
  bool takeWaypoint(std::string_view name) {
    if (outcome_.loaded == kTakeoffIndex && name == "TAKEOFF") return false;
    ++outcome_.loaded;
    return true;
  }

  // Out of line: the usual lines need none of it.
  [[gnu::noinline]] void anyLine(const Line& line) {
    std::span<const char> bytes = line.bytes;
    if (line.number == 1 && startsWith(view(bytes), "\xEF\xBB\xBF")) bytes = bytes.subspan(3);
    const bool cut = line.length > line.bytes.size();
    const bool record = line.bytes.size() >= 2 && line.bytes[0] == 'W' && line.bytes[1] == ' ';
    lineLoaded_ = false;
    lineRule_ = kNoRule;
    firstPiece_ = true;
    // LK8000 ends lines at CR too; a CR before the LF ends the same line.
    for (;;) {
      const void* const cr =
          bytes.empty() ? nullptr : std::memchr(bytes.data(), '\r', bytes.size());
      if (cr == nullptr) {
        if (line.lineFeed || !bytes.empty() || cut) piece(line, bytes, cut);
        break;
      }
      const auto length = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes.data());
      piece(line, bytes.first(length), false);
      bytes = bytes.subspan(length + 1);
      if (bytes.empty() && !cut) break;
    }
    if (record && !lineLoaded_ && lineRule_ != kNoRule) noteDrop(outcome_, line, lineRule_);
  }

  // One line as LK8000 ends lines, within the file's line.
  void piece(const Line& line, std::span<const char> bytes, bool cut) {
    const std::size_t rule = pieceRule(line, view(bytes), cut);
    if (firstPiece_) lineRule_ = rule;
    firstPiece_ = false;
  }

  // LK8000 reads a line up to its first NUL.
  static std::string_view beforeNul(std::string_view text, bool& cut) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return text;
    cut = false;
    return text.substr(0, nul);
  }

  // What became of the piece: kNoRule when it loaded a waypoint or was no
  // waypoint record, else the rule that kept it out.
  std::size_t pieceRule(const Line& line, std::string_view text, bool cut) {
    switch (stage_) {
      case Stage::header:
        return header(line, trimmed(beforeNul(text, cut), cut));
      case Stage::unitRecord:
        return unitRecord(line, beforeNul(text, cut));
      case Stage::records:
        return record(text, cut);
      case Stage::otherFormat:
        return kOtherFormat;
      case Stage::refused:
        break;
    }
    return kUnitRecord;
  }

  std::size_t header(const Line& line, std::string_view text) {
    if (text.empty() || text.front() == 'B' || text.front() == '*') return kNoRule;
    if (startsWith(text, "G  WGS 84") || startsWith(text, "G WGS 84")) {
      stage_ = Stage::unitRecord;
      headerNumber_ = line.number;
      headerLength_ = line.length;
      headerShownLength_ = std::min(line.bytes.size(), headerShown_.size());
      std::memcpy(headerShown_.data(), line.bytes.data(), headerShownLength_);
      return kNoRule;
    }
    if (otherFormatHeader(text)) {
      stage_ = Stage::otherFormat;
      return kNoRule;
    }
    stage_ = Stage::records;
    return kHeaderPassedOver;
  }

  // The line right after "G  WGS 84", untrimmed.
  std::size_t unitRecord(const Line& line, std::string_view text) {
    const bool unit = (startsWith(text, "U  1") || startsWith(text, "U 1"));
    if (unit) {
      stage_ = Stage::records;
      return kNoRule;
    }
    stage_ = Stage::refused;
    noteDrop(outcome_, line, kUnitRecord);
    return kUnitRecord;
  }

  std::size_t record(std::string_view raw, bool cut) {
    // Only a line that begins with "W" after white space can be a record (a
    // NUL there ends the line before it).
    std::size_t first = 0;
    while (first < raw.size() && isAsciiSpace(raw[first])) ++first;
    if (first == raw.size() || raw[first] != 'W') return kNoRule;
    const std::string_view text = trimmed(beforeNul(raw.substr(first), cut), cut);
    const Verdict verdict = validUtf8(text) ? RecordCheck<Utf8Line>(text, cut).run()
                                            : RecordCheck<Windows1252Line>(text, cut).run();
    if (verdict.rule == kNotARecord) return kNoRule;
    if (verdict.rule != kNoRule) return verdict.rule;
    if (!takeWaypoint(verdict.name)) return kTakeoffName;
    lineLoaded_ = true;
    return kNoRule;
  }

  Outcome outcome_;
  Stage stage_ = Stage::header;
  bool lineLoaded_ = false;
  bool firstPiece_ = true;
  std::size_t lineRule_ = kNoRule;
  // The "G  WGS 84" line, for a file that ends after it.
  std::array<char, Drop::kShownBytes + 1> headerShown_{};
  std::size_t headerShownLength_ = 0;
  std::uint64_t headerLength_ = 0;
  std::uint64_t headerNumber_ = 0;
  UsualRecord usual_;
};

}  // namespace
}  // namespace lk8000

const ProgramRules& lk8000Rules() {
  static const ProgramRules rules{Program::lk8000, "lk8000", "LK8000", lk8000::kRules};
  return rules;
}

std::unique_ptr<ProgramReading> makeLk8000Reading() {
  return std::make_unique<lk8000::Lk8000Reading>();
}

}  // namespace dravnik::readers

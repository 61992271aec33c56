// How go-waypoint reads a waypoint file (compegps.go, CompeGPSFormat.Read).
//
// Read takes lines from a bufio.Scanner: split at LF, one CR before the LF
// dropped, and an error, ending the reading, at a line of 64 KiB or more. The
// first line must be the datum "G WGS 84"; every later line is matched with
// the anchored waypoint expression, and the line after a waypoint is taken
// as its symbol record, whatever it holds: a waypoint record there is lost.
// Read returns the waypoints it has together with the scanner's error;
// waypoint.Read and cmd/wpt2geojson drop them on an error, so a file with a
// too long line loads nothing. (waypoint.Read then tries FormatGEO, GeoJSON,
// OziExplorer and SeeYou, each of which needs its own first line: none of
// them reads a file whose first line is a CompeGPS datum.)
//
// Go's regular expressions work on UTF-8, an invalid byte counting as one
// character; \s is [\t\n\f\r ].
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "readers/program_reading.h"
#include "readers/programs.h"

namespace dravnik::readers {
namespace {

enum GoWaypointRule : std::size_t {
  kDatumLine,
  kLineLength,
  kSymbolLine,
  kNameAndA,
  kLatitude,
  kLongitude,
  kDateAndTime,
  kAltitude,
  kRuleCount
};

constexpr std::array<Rule, kRuleCount> kRules = {{
    {"es braucht „G  WGS 84“ als erste Zeile", "", "",
     "twpayne/go-waypoint@1d3acaad compegps.go:16"},
    {"es braucht Zeilen von höchstens 65535 Bytes", "", "",
     "twpayne/go-waypoint@1d3acaad compegps.go:44"},
    {"es braucht nach jedem Wegpunkt eine Symbolzeile „w“, sonst überliest es die nächste Zeile",
     "", "+w", "twpayne/go-waypoint@1d3acaad compegps.go:78"},
    {"es braucht „W“, einen Namen und „A“, durch Leerzeichen getrennt", "", "",
     "twpayne/go-waypoint@1d3acaad compegps.go:19"},
    {"es braucht die Breite als Zahl, dann N oder S (davor höchstens ein Zeichen)", "", "",
     "twpayne/go-waypoint@1d3acaad compegps.go:19"},
    {"es braucht die Länge als Zahl, dann E oder W (davor höchstens ein Zeichen)", "", "",
     "twpayne/go-waypoint@1d3acaad compegps.go:19"},
    {"es braucht Datum und Uhrzeit als zwei Felder", "", "",
     "twpayne/go-waypoint@1d3acaad compegps.go:19"},
    {"es braucht die Höhe als Zahl", "", "", "twpayne/go-waypoint@1d3acaad compegps.go:19"},
}};

// bufio.MaxScanTokenSize: the scanner's buffer must hold a line and its LF.
constexpr std::uint64_t kLongestLine = 64 * 1024 - 1;

bool isGoSpace(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r';
}
bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

bool isContinuation(std::span<const char> text, std::size_t at, unsigned char lowest,
                    unsigned char highest) {
  if (at >= text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[at]);
  return byte >= lowest && byte <= highest;
}

// How many bytes the character at text[at] takes, as Go decodes UTF-8: a
// whole, valid sequence, or else the one byte.
std::size_t characterWidth(std::span<const char> text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0xC2 || lead > 0xF4) return 1;
  if (lead <= 0xDF) return isContinuation(text, at + 1, 0x80, 0xBF) ? 2 : 1;
  const unsigned char lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned char highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (!isContinuation(text, at + 1, lowest, highest) || !isContinuation(text, at + 2, 0x80, 0xBF)) {
    return 1;
  }
  if (lead <= 0xEF) return 3;
  return isContinuation(text, at + 3, 0x80, 0xBF) ? 4 : 1;
}

std::size_t skipSpaces(std::span<const char> text, std::size_t at) {
  while (at < text.size() && isGoSpace(text[at])) ++at;
  return at;
}
std::size_t skipNonSpaces(std::span<const char> text, std::size_t at) {
  while (at < text.size() && !isGoSpace(text[at])) ++at;
  return at;
}
std::size_t skipDigits(std::span<const char> text, std::size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

// The first line: \AG\s+WGS\s+84\s*\z.
bool isDatumLine(std::span<const char> text) {
  const auto word = [&text](std::size_t at, std::string_view expected) {
    return text.size() - at >= expected.size() &&
           std::string_view(text.data() + at, expected.size()) == expected;
  };
  if (!word(0, "G")) return false;
  std::size_t at = skipSpaces(text, 1);
  if (at == 1 || !word(at, "WGS")) return false;
  const std::size_t afterWgs = at + 3;
  at = skipSpaces(text, afterWgs);
  if (at == afterWgs || !word(at, "84")) return false;
  return skipSpaces(text, at + 2) == text.size();
}

// The waypoint expression
//   \AW\s+(\S+)\s+A\s+(\d+(?:\.\d*)?).?([NS])\s+(\d+(?:\.\d*)?).?([EW])
//   \s+\S+\s+\S+\s+(-?\d+(?:\.\d*)?)(.*)\z
// Only whether it matches decides: (.*)\z takes any rest of a line, so what
// counts is the part up to the altitude's first digit. Each \s+ and \S+
// there can end one way only; a coordinate, \d+(?:\.\d*)?.? and its
// hemisphere letter, can end a few ways, and each is followed on.

enum class Part : std::uint8_t { nameAndA, latitude, longitude, dateAndTime, altitude, none };
constexpr std::array<std::size_t, 5> kPartRule = {kNameAndA, kLatitude, kLongitude, kDateAndTime,
                                                  kAltitude};

// Where a coordinate starting at text[at] can end: just after its
// hemisphere letter, one of the two given. At most four ends.
struct Ends {
  std::array<std::size_t, 4> at{};
  std::size_t count = 0;
};

Ends coordinateEnds(std::span<const char> text, std::size_t at, char first, char second) {
  Ends ends;
  const auto hemisphereAt = [&](std::size_t position) {
    if (position < text.size() && (text[position] == first || text[position] == second)) {
      for (std::size_t i = 0; i < ends.count; ++i) {
        if (ends.at[i] == position + 1) return;
      }
      ends.at[ends.count++] = position + 1;
    }
  };
  // Letter right after the number, or after one more character of any kind.
  const auto afterNumber = [&](std::size_t position) {
    hemisphereAt(position);
    if (position < text.size()) hemisphereAt(position + characterWidth(text, position));
  };
  const std::size_t whole = skipDigits(text, at);
  if (whole == at) return ends;
  // A shorter run of digits leaves a digit for .? and the same letter.
  afterNumber(whole);
  if (whole < text.size() && text[whole] == '.') afterNumber(skipDigits(text, whole + 1));
  return ends;
}

// The part after the longitude's letter: \s+\S+\s+\S+\s+-?\d+.
Part matchAfterLongitude(std::span<const char> text, std::size_t at) {
  for (int field = 0; field < 2; ++field) {
    const std::size_t spaces = skipSpaces(text, at);
    if (spaces == at) return field == 0 ? Part::longitude : Part::dateAndTime;
    at = skipNonSpaces(text, spaces);
    if (at == spaces) return Part::dateAndTime;
  }
  const std::size_t spaces = skipSpaces(text, at);
  if (spaces == at) return Part::dateAndTime;
  at = spaces;
  if (at < text.size() && text[at] == '-') ++at;
  return at < text.size() && isDigit(text[at]) ? Part::none : Part::altitude;
}

// Part::none where the line matches, else the furthest part any way of
// matching it reached.
Part matchWaypoint(std::span<const char> text) {
  if (text.empty() || text[0] != 'W') return Part::nameAndA;
  std::size_t at = skipSpaces(text, 1);
  if (at == 1) return Part::nameAndA;
  const std::size_t name = at;
  at = skipNonSpaces(text, name);
  if (at == name) return Part::nameAndA;
  const std::size_t spaces = at;
  at = skipSpaces(text, spaces);
  if (at == spaces || at >= text.size() || text[at] != 'A') return Part::nameAndA;
  const std::size_t afterA = at + 1;
  at = skipSpaces(text, afterA);
  if (at == afterA) return Part::nameAndA;

  Part furthest = Part::latitude;
  const Ends latitudes = coordinateEnds(text, at, 'N', 'S');
  for (std::size_t i = 0; i < latitudes.count; ++i) {
    const std::size_t afterLatitude = latitudes.at[i];
    const std::size_t longitude = skipSpaces(text, afterLatitude);
    furthest = std::max(furthest, Part::longitude);
    if (longitude == afterLatitude) continue;
    const Ends longitudes = coordinateEnds(text, longitude, 'E', 'W');
    for (std::size_t j = 0; j < longitudes.count; ++j) {
      const Part part = matchAfterLongitude(text, longitudes.at[j]);
      if (part == Part::none) return Part::none;
      furthest = std::max(furthest, part);
    }
  }
  return furthest;
}

bool isWaypointRecord(const Line& line) {
  return line.bytes.size() >= 2 && line.bytes[0] == 'W' && line.bytes[1] == ' ';
}

class GoWaypointReading final : public ProgramReading {
 public:
  void line(const Line& line) override {
    if (stopped_) return;
    if (line.length > kLongestLine) {
      refuse(line, kLineLength);
      return;
    }
    std::span<const char> text = line.bytes;
    if (!text.empty() && text.back() == '\r') text = text.first(text.size() - 1);
    if (line.number == 1) {
      if (!isDatumLine(text)) refuse(line, kDatumLine);
      return;
    }
    if (pending_) {
      pending_ = false;
      ++loaded_;
      if (isWaypointRecord(line)) noteDrop(outcome_, line, kSymbolLine);
      return;
    }
    const Part part = matchWaypoint(text);
    if (part == Part::none) {
      pending_ = true;
    } else if (isWaypointRecord(line)) {
      noteDrop(outcome_, line, kPartRule[static_cast<std::size_t>(part)]);
    }
  }

  void end(std::uint64_t /*lines*/, bool /*endsWithLineFeed*/) override {
    if (stopped_) return;
    outcome_.loaded = loaded_ + (pending_ ? 1 : 0);
  }

  const Outcome& outcome() const override { return outcome_; }

 private:
  // Read returns an error: no waypoint is kept, and the line is the reason.
  void refuse(const Line& line, std::size_t rule) {
    stopped_ = true;
    outcome_ = Outcome{};
    noteDrop(outcome_, line, rule);
  }

  Outcome outcome_;
  std::uint64_t loaded_ = 0;
  bool pending_ = false;  // a waypoint read, its symbol line still to come
  bool stopped_ = false;
};

}  // namespace

const ProgramRules& goWaypointRules() {
  static const ProgramRules rules{Program::goWaypoint, "go-waypoint", "go-waypoint", kRules};
  return rules;
}

std::unique_ptr<ProgramReading> makeGoWaypointReading() {
  return std::make_unique<GoWaypointReading>();
}

}  // namespace dravnik::readers

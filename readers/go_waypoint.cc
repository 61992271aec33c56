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
//
// The usual record is read along the one way it takes (matchesPlainly),
// eight bytes at a time over a copy of the line padded with zero bytes; any
// other line by the general matching (matchWaypoint), which follows every
// way the expression can take.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "readers/byte_words.h"
#include "readers/padded_text.h"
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

// A line is read from its padded copy (padded_text.h), a word at a time
// (byte_words.h): two words can be read at once from any position up to the
// end, and the zeros end every run of digits or spaces and match no letter.
// (The scanner's CR before the LF is left out for the general reading; the
// usual record matches before it.)
using TextBuffer = PaddedBuffer<Line::kHeldBytes>;

// Go's \s: tab, line feed, form feed, carriage return and space.
constexpr std::uint64_t kGoSpaces = (std::uint64_t{1} << 9U) | (std::uint64_t{1} << 10U) |
                                    (std::uint64_t{1} << 12U) | (std::uint64_t{1} << 13U) |
                                    (std::uint64_t{1} << 32U);
bool isGoSpace(unsigned char byte) { return byte <= 32 && ((kGoSpaces >> byte) & 1U) != 0; }

bool isContinuation(unsigned char byte, unsigned char lowest, unsigned char highest) {
  return byte >= lowest && byte <= highest;
}

// How many bytes the character at text[at] takes, as Go decodes UTF-8: a
// whole, valid sequence, or else the one byte. (The padding continues no
// sequence.)
std::size_t sequenceWidth(Text text, std::size_t at) {
  const unsigned char lead = text.at(at);
  if (lead > 0xF4) return 1;
  if (lead <= 0xDF) return isContinuation(text.at(at + 1), 0x80, 0xBF) ? 2 : 1;
  const unsigned char lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned char highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (!isContinuation(text.at(at + 1), lowest, highest) ||
      !isContinuation(text.at(at + 2), 0x80, 0xBF)) {
    return 1;
  }
  if (lead <= 0xEF) return 3;
  return isContinuation(text.at(at + 3), 0x80, 0xBF) ? 4 : 1;
}
std::size_t characterWidth(Text text, std::size_t at) {
  return text.at(at) < 0xC2 ? 1 : sequenceWidth(text, at);
}

// Runs of digits and of other bytes than spaces end at their lowest flag.

// Flags the ASCII bytes up to the space, where any space lies.
std::uint64_t spaceOrControl(std::uint64_t word) { return asciiBytesBelow(word, 0x21); }

std::size_t skipSpaces(Text text, std::size_t at) {
  while (isGoSpace(text.at(at))) ++at;
  return at;
}
std::size_t skipNonSpaces(Text text, std::size_t at) {
  for (;;) {
    const std::uint64_t flags = spaceOrControl(text.wordAt(at));
    if (flags == 0) {
      at += kWordBytes;
      continue;
    }
    at += firstFlagged(flags);
    if (at >= text.size || isGoSpace(text.at(at))) return at;
    ++at;  // a control byte that is no space, or a zero
  }
}
std::size_t skipDigits(Text text, std::size_t at) { return runEnd<nonDigitBytes>(text.bytes, at); }

// The first line: \AG\s+WGS\s+84\s*\z.
bool isDatumLine(Text text) {
  const auto word = [&text](std::size_t at, std::string_view expected) {
    return text.size - at >= expected.size() &&
           std::string_view(text.bytes + at, expected.size()) == expected;
  };
  if (!word(0, "G")) return false;
  std::size_t at = skipSpaces(text, 1);
  if (at == 1 || !word(at, "WGS")) return false;
  const std::size_t afterWgs = at + 3;
  at = skipSpaces(text, afterWgs);
  if (at == afterWgs || !word(at, "84")) return false;
  return skipSpaces(text, at + 2) == text.size;
}

// The waypoint expression
//   \AW\s+(\S+)\s+A\s+(\d+(?:\.\d*)?).?([NS])\s+(\d+(?:\.\d*)?).?([EW])
//   \s+\S+\s+\S+\s+(-?\d+(?:\.\d*)?)(.*)\z
// Only whether it matches decides: (.*)\z takes any rest of a line, so what
// counts is the part up to the altitude's first digit. Each \s+ and \S+
// there can end one way only; a coordinate and its hemisphere letter can
// end two ways, and each is followed on.

enum class Part : std::uint8_t { nameAndA, latitude, longitude, dateAndTime, altitude, none };
constexpr std::array<std::size_t, 5> kPartRule = {kNameAndA, kLatitude, kLongitude, kDateAndTime,
                                                  kAltitude};

// A coordinate \d+(?:\.\d*)?.? and its hemisphere letter: a shorter run of
// digits leaves a digit for .? and so the same letter, so only the longest
// runs count, and the letter stands right after the number or after one more
// character. (Where the point is left out of the number, the point stands
// where a letter would, or is .?, and the letter after it is one of those
// two, or a decimal.)
std::size_t numberEnd(Text text, std::size_t at) {
  const std::size_t whole = skipDigits(text, at);
  if (whole == at || text.at(whole) != '.') return whole;
  return skipDigits(text, whole + 1);
}

// The part after the longitude's letter: \s+\S+\s+\S+\s+-?\d+.
Part matchAfterLongitude(Text text, std::size_t at) {
  for (int field = 0; field < 2; ++field) {
    const std::size_t spaces = skipSpaces(text, at);
    if (spaces == at) return field == 0 ? Part::longitude : Part::dateAndTime;
    at = skipNonSpaces(text, spaces);
    if (at == spaces) return Part::dateAndTime;
  }
  const std::size_t spaces = skipSpaces(text, at);
  if (spaces == at) return Part::dateAndTime;
  at = spaces;
  if (text.at(at) == '-') ++at;
  return isDigit(text.at(at)) ? Part::none : Part::altitude;
}

// The part from the longitude on, the longitude starting at text[at].
Part matchFromLongitude(Text text, std::size_t at) {
  const std::size_t number = numberEnd(text, at);
  if (number == at) return Part::longitude;
  Part furthest = Part::longitude;
  for (std::size_t letter = number;; letter += characterWidth(text, number)) {
    if (text.at(letter) == 'E' || text.at(letter) == 'W') {
      const Part part = matchAfterLongitude(text, letter + 1);
      if (part == Part::none) return part;
      furthest = std::max(furthest, part);
    }
    if (letter != number) return furthest;
  }
}
// Part::none where the line matches, else the furthest part any way of
// matching it reached.
Part matchWaypoint(Text text) {
  if (text.at(0) != 'W') return Part::nameAndA;
  std::size_t at = skipSpaces(text, 1);
  if (at == 1) return Part::nameAndA;
  const std::size_t name = at;
  at = skipNonSpaces(text, name);
  if (at == name) return Part::nameAndA;
  const std::size_t spaces = at;
  at = skipSpaces(text, spaces);
  if (at == spaces || text.at(at) != 'A') return Part::nameAndA;
  const std::size_t afterA = at + 1;
  at = skipSpaces(text, afterA);
  if (at == afterA) return Part::nameAndA;

  const std::size_t number = numberEnd(text, at);
  if (number == at) return Part::latitude;
  Part furthest = Part::latitude;
  for (std::size_t letter = number;; letter += characterWidth(text, number)) {
    if (text.at(letter) == 'N' || text.at(letter) == 'S') {
      furthest = std::max(furthest, Part::longitude);
      const std::size_t longitude = skipSpaces(text, letter + 1);
      const Part part =
          longitude == letter + 1 ? Part::longitude : matchFromLongitude(text, longitude);
      if (part == Part::none) return part;
      furthest = std::max(furthest, part);
    }
    if (letter != number) return furthest;
  }
}

// The record in its usual form, with the fields one space apart (two after
// the W) and no other byte below 0x21 among them: true where the line
// matches, read along the one way such a record takes; false where the
// general reading decides.

// Flags the bytes that are not ASCII digits, each exactly.
std::uint64_t otherThanDigits(std::uint64_t word) {
  return (asciiInRange(word & kLowBits, '0', '9') & ~word) ^ kHighBits;
}
// \d+(?:\.\d*)? from text[at]: where it ends, at itself where no digit
// stands there. Both runs come from one word where they fit in it.
[[gnu::always_inline]] inline std::size_t plainNumberEnd(Text text, std::size_t at) {
  std::size_t base = at;
  std::uint64_t others = otherThanDigits(text.wordAt(base));
  for (; others == 0; others = otherThanDigits(text.wordAt(base))) base += kWordBytes;
  const std::size_t whole = base + firstFlagged(others);
  if (whole == at || text.at(whole) != '.') return whole;
  for (others &= others - 1; others == 0; others = otherThanDigits(text.wordAt(base))) {
    base += kWordBytes;
  }
  return base + firstFlagged(others);
}
// The space that ends the field at text[at], or 0 where the field is empty
// or a control byte or the text's end comes first.
[[gnu::always_inline]] inline std::size_t fieldEnd(Text text, std::size_t at) {
  if (text.at(at) <= ' ') return 0;
  for (;; at += kWordBytes) {
    const std::uint64_t flags = spaceOrControl(text.wordAt(at));
    if (flags != 0) {
      at += firstFlagged(flags);
      return text.at(at) == ' ' ? at : 0;  // never the padding
    }
  }
}
// After a number ending at text[number], the hemisphere letter and a space:
// where the space stands, or 0.
std::size_t letterAndSpace(Text text, std::size_t number, unsigned char first,
                           unsigned char second) {
  std::size_t letter = number;
  if (text.at(letter) != first && text.at(letter) != second) {
    letter += characterWidth(text, number);
    if (text.at(letter) != first && text.at(letter) != second) return 0;
  }
  return text.at(letter + 1) == ' ' ? letter + 1 : 0;
}

// The date and the time from text[at], each ended by one space: where the
// second space stands, or 0. The usual ones, of 9 or 11 bytes and 8, in
// three words at once; any others field by field.
std::size_t dateAndTimeEnd(Text text, std::size_t at) {
  if (spaceOrControl(text.wordAt(at)) == 0) {
    const std::uint64_t middle = spaceOrControl(text.wordAt(at + kWordBytes));
    const std::uint64_t last = spaceOrControl(text.wordAt(at + 2 * kWordBytes));
    if (middle == 0x8000U || middle == 0x80000000U) {
      const std::size_t dateEnd = middle == 0x8000U ? at + 9 : at + 11;
      const std::size_t timeEnd = dateEnd + 9;
      // The time's space is the last word's first flag.
      if (last != 0 && at + 2 * kWordBytes + firstFlagged(last) == timeEnd &&
          text.at(dateEnd) == ' ' && text.at(timeEnd) == ' ') {
        return timeEnd;
      }
    }
  }
  const std::size_t dateEnd = fieldEnd(text, at);
  return dateEnd == 0 ? 0 : fieldEnd(text, dateEnd + 1);
}

bool matchesPlainly(Text text) {
  if ((text.wordAt(0) & 0xFFFFFFU) != 0x202057U) return false;  // "W  "
  std::size_t at = fieldEnd(text, 3);                           // the name, then " A "
  if (at == 0 || text.at(at + 1) != 'A' || text.at(at + 2) != ' ') return false;
  std::size_t number = plainNumberEnd(text, at + 3);
  if (number == at + 3) return false;
  at = letterAndSpace(text, number, 'N', 'S');
  if (at == 0) return false;
  number = plainNumberEnd(text, at + 1);
  if (number == at + 1) return false;
  at = letterAndSpace(text, number, 'E', 'W');
  if (at == 0) return false;
  at = dateAndTimeEnd(text, at + 1);
  if (at == 0) return false;
  if (text.at(at + 1) == '-') ++at;
  return isDigit(text.at(at + 1));
}

bool isWaypointRecord(const Line& line) {
  return line.bytes.size() >= 2 && line.bytes[0] == 'W' && line.bytes[1] == ' ';
}

class GoWaypointReading final : public ProgramReading {
 public:
  void line(const Line& line) override {
    if (state_ == State::symbolLine && line.length <= kLongestLine) {
      state_ = State::record;
      ++loaded_;
      if (isWaypointRecord(line)) noteDrop(outcome_, line, kSymbolLine);
    } else if (state_ != State::stopped) {
      if (line.length > kLongestLine) {
        refuse(line, kLineLength);
      } else {
        readRecord(line);
      }
    }
  }

  void end(std::uint64_t /*lines*/, bool /*endsWithLineFeed*/) override {
    if (state_ == State::stopped) return;
    outcome_.loaded = loaded_ + (state_ == State::symbolLine ? 1 : 0);
  }

  const Outcome& outcome() const override { return outcome_; }

 private:
  // Out of line, so that the symbol lines, most of the others, pass quickly.
  [[gnu::noinline]] void readRecord(const Line& line) {
    Text text = padded(buffer_, line.bytes);
    // The usual record matches before its line end: the CR that the scanner
    // drops ends none of the fields read quickly.
    if (line.number != 1 && matchesPlainly(text)) {
      state_ = State::symbolLine;
      return;
    }
    if (text.size > 0 && text.at(text.size - 1) == '\r') buffer_[--text.size] = 0;
    if (line.number == 1) {
      if (!isDatumLine(text)) refuse(line, kDatumLine);
      return;
    }
    const Part part = matchWaypoint(text);
    if (part == Part::none) {
      state_ = State::symbolLine;
    } else if (isWaypointRecord(line)) {
      noteDrop(outcome_, line, kPartRule[static_cast<std::size_t>(part)]);
    }
  }

  // Read returns an error: no waypoint is kept, and the line is the reason.
  void refuse(const Line& line, std::size_t rule) {
    state_ = State::stopped;
    outcome_ = Outcome{};
    noteDrop(outcome_, line, rule);
  }

  TextBuffer buffer_;
  Outcome outcome_;
  std::uint64_t loaded_ = 0;
  // symbolLine: a waypoint read, its symbol line still to come; stopped:
  // Read returned an error.
  enum class State : std::uint8_t { record, symbolLine, stopped };
  State state_ = State::record;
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

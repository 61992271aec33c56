// How XCSoar loads a CompeGPS waypoint file (.wpt): what its reader
// (WaypointReaderCompeGPS) and the reading around it accept.
//
// XCSoar picks the reader by the file's first 4096 bytes: the file must begin
// with "G  WGS 84", or with a line "B ..." and "G  WGS 84" right after it.
// It then hands every line to the reader, which skips the lines it cannot
// parse and never refuses the file for them. Two things end the reading early
// and keep the waypoints read so far: a line of 512 KiB or more (the line
// buffer cannot grow further), and a name or description that its string
// converter will not take. One thing loses them all: a waypoint whose
// location is not a number hangs XCSoar in Angle::AsDelta().
//
// Lines reach the reader as C strings: one CR before the LF is cut, and a NUL
// ends the line early. Numbers are read by the C library's strtod() and
// strtol() in the C locale, so the scanners (xcsoar_numbers.h) accept what
// those accept.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "readers/program_reading.h"
#include "readers/programs.h"
#include "readers/xcsoar_charset.h"
#include "readers/xcsoar_numbers.h"
#include "readers/xcsoar_rules.h"
#include "readers/xcsoar_usual_record.h"

namespace dravnik::readers {
namespace xcsoar {
namespace {

// The first 4096 bytes decide the reader (WaypointFileType.cpp:36): a line
// "B ..." must leave room in them for its LF and "G  WGS 84".
constexpr std::string_view kHeaderRecord = "G  WGS 84";
constexpr std::string_view kEncodingRecord = "B ";
constexpr std::uint64_t kFormatProbe = 4096;
constexpr std::uint64_t kLongestEncodingRecord = kFormatProbe - 1 - kHeaderRecord.size();
// BufferedReader holds a line and its LF in at most 512 KiB.
constexpr std::uint64_t kLongestLine = 512 * 1024 - 1;

// What one W line comes to.
struct Verdict {
  enum Kind : std::uint8_t { loaded, dropped, stops, hangs } kind;
  std::size_t rule = Drop::kNone;
  // A loaded waypoint whose location is no number: Waypoints::Optimise()
  // hangs on it once the file is read.
  bool notANumber = false;
};

// The text of a line as the reader sees it: the C string up to the first
// NUL, and the rest of the line behind that NUL, which strtol() can be led
// into.
struct LineText {
  std::string_view whole;
  std::string_view text;
};

// The line without the CR that the reading cuts before its LF.
std::string_view withoutLineEnd(const Line& line) {
  std::string_view whole(line.bytes.data(), line.bytes.size());
  if (line.lineFeed && line.length == line.bytes.size() && whole.ends_with('\r')) {
    whole.remove_suffix(1);
  }
  return whole;
}

LineText lineText(std::string_view whole) { return {whole, whole.substr(0, whole.find('\0'))}; }

// A coordinate: a number and, before the next space, a hemisphere letter.
struct Angle {
  bool number = false;
  bool hemisphere = false;
  Magnitude magnitude = Magnitude::finite;
};

Angle parseAngle(std::string_view text, std::size_t& index) {
  const Scanned scanned = scanDouble(text, index);
  if (scanned.end == index) return {};
  index = scanned.end;
  Angle angle{true, false, scanned.magnitude};
  for (; at(text, index) != ' ' && at(text, index) != '\0'; ++index) {
    switch (text[index]) {
      case 'N':
      case 'n':
      case 'E':
      case 'e':
      case 'S':
      case 's':
      case 'W':
      case 'w':
        angle.hemisphere = true;
        break;
      default:
        break;
    }
  }
  return angle;
}

// "A 46.91ºN 11.96ºE". Sets notANumber for a waypoint Optimise() hangs on.
Verdict parseLatLon(std::string_view text, std::size_t& index) {
  if (at(text, index) != 'A') return {Verdict::dropped, kXcsoarLocationMarker};
  index = skipSpaces(text, index + 1);
  const Angle latitude = parseAngle(text, index);
  if (!latitude.number) return {Verdict::dropped, kXcsoarLatitudeNumber};
  if (!latitude.hemisphere) return {Verdict::dropped, kXcsoarLatitudeHemisphere};
  const Angle longitude = parseAngle(text, index);
  if (!longitude.number) return {Verdict::dropped, kXcsoarLongitudeNumber};
  if (!longitude.hemisphere) return {Verdict::dropped, kXcsoarLongitudeHemisphere};
  // GeoPoint::Normalize() loops forever on a longitude that is no number and
  // makes one of an infinite longitude; it caps an infinite latitude.
  if (longitude.magnitude == Magnitude::notANumber) return {Verdict::hangs, kXcsoarLocationNumber};
  return {
      Verdict::loaded, Drop::kNone,
      latitude.magnitude == Magnitude::notANumber || longitude.magnitude == Magnitude::infinite};
}

// "31T 318570 4657569". The zone letter is the byte after the zone number,
// whatever it is: where that is the string's NUL, the reader goes on behind
// it.
Verdict parseUtm(LineText& line, std::size_t& index) {
  std::string_view& text = line.text;
  const std::size_t zoneEnd = scanLong(text, index);
  if (zoneEnd == index) return {Verdict::dropped, kXcsoarUtmZone};
  index = zoneEnd + 1;
  if (zoneEnd == text.size()) {
    // Behind a NUL in the line it reads the line's next bytes; behind the
    // line's end it reads the next line, which this reading takes to begin
    // with no number.
    if (text.size() == line.whole.size()) return {Verdict::dropped, kXcsoarUtmEasting};
    const std::string_view rest = line.whole.substr(text.size() + 1);
    text = rest.substr(0, rest.find('\0'));
    index = 0;
  }
  const std::size_t eastingEnd = scanLong(text, index);
  if (eastingEnd == index || at(text, eastingEnd) != ' ')
    return {Verdict::dropped, kXcsoarUtmEasting};
  const std::size_t northingEnd = scanLong(text, eastingEnd);
  if (northingEnd == eastingEnd || at(text, northingEnd) != ' ') {
    return {Verdict::dropped, kXcsoarUtmNorthing};
  }
  index = northingEnd;
  return {Verdict::loaded};
}

bool isWaypointRecord(const Line& line) {
  return line.bytes.size() >= 2 && line.bytes[0] == 'W' && line.bytes[1] == ' ';
}

class XcsoarReading final : public ProgramReading {
 public:
  void line(const Line& line) override {
    if (state_ == State::reading) {
      const char first = line.bytes.empty() ? '\0' : line.bytes.front();
      // The usual record, decided by its bytes alone: a line that short is
      // whole, and far from the longest the reading takes.
      static_assert(UsualRecord::kLongest < Line::kHeldBytes &&
                    UsualRecord::kLongest < kLongestLine);
      if (first == 'W' && !utm_ && usual_.loads(line.bytes)) {
        ++outcome_.loaded;
        return;
      }
      // The reader passes over any line but "W" and "U" ones.
      if (first != 'W' && first != 'U' && line.length <= kLongestLine) return;
    }
    anyLine(line);
  }

  void end(std::uint64_t /*lines*/, bool /*endsWithLineFeed*/) override {
    if (state_ == State::afterEncoding) {
      refuse(encodingLine_.firstDrop);
    } else if (state_ != State::refused && state_ != State::hung &&
               notANumber_.firstDrop.line != 0) {
      hang(notANumber_.firstDrop);
    }
  }

  const Outcome& outcome() const override { return outcome_; }

 private:
  enum class State : std::uint8_t { firstLine, afterEncoding, reading, stopped, hung, refused };

  // Out of line: the usual record needs none of it.
  [[gnu::noinline]] void anyLine(const Line& line) {
    switch (state_) {
      case State::refused:
      case State::hung:
        return;
      case State::stopped:
        if (isWaypointRecord(line)) noteDrop(outcome_, line, stopRule_);
        return;
      case State::firstLine:
        if (!acceptsFirstLine(line)) return;
        break;
      case State::afterEncoding:
        if (!acceptsHeaderAfterEncoding(line)) return;
        break;
      case State::reading:
        break;
    }
    read(line);
  }

  bool acceptsFirstLine(const Line& line) {
    const std::string_view bytes(line.bytes.data(), line.bytes.size());
    if (bytes.starts_with(kHeaderRecord)) {
      state_ = State::reading;
      return true;
    }
    noteDrop(encodingLine_, line, kXcsoarHeader);
    if (bytes.starts_with(kEncodingRecord) && line.lineFeed &&
        line.length <= kLongestEncodingRecord) {
      state_ = State::afterEncoding;
      // A "B" line is skipped by the reader.
      return false;
    }
    refuse(encodingLine_.firstDrop);
    return false;
  }

  bool acceptsHeaderAfterEncoding(const Line& line) {
    if (std::string_view(line.bytes.data(), line.bytes.size()).starts_with(kHeaderRecord)) {
      state_ = State::reading;
      return true;
    }
    Outcome here;
    noteDrop(here, line, kXcsoarHeader);
    refuse(here.firstDrop);
    return false;
  }

  void read(const Line& line) {
    if (line.length > kLongestLine) {
      stop(line, kXcsoarLineLength);
      return;
    }
    // The first bytes decide alike with or without the C string's end: a
    // NUL first reads as the end, and "U  0" holds none.
    const std::string_view whole = withoutLineEnd(line);
    const char first = at(whole, 0);
    if (first == 'G' || first == 'B') return;
    if (whole.starts_with("U  0")) {
      utm_ = true;
      return;
    }
    if (first != 'W') return;
    LineText text = lineText(whole);
    const Verdict verdict = readWaypoint(text);
    switch (verdict.kind) {
      case Verdict::loaded:
        ++outcome_.loaded;
        if (verdict.notANumber) noteDrop(notANumber_, line, kXcsoarLocationNumber);
        break;
      case Verdict::dropped:
        if (isWaypointRecord(line)) noteDrop(outcome_, line, verdict.rule);
        break;
      case Verdict::stops:
        stop(line, verdict.rule);
        break;
      case Verdict::hangs: {
        Outcome here;
        noteDrop(here, line, verdict.rule);
        hang(here.firstDrop);
        break;
      }
    }
  }

  // WaypointReaderCompeGPS::ParseLine() from the W on.
  Verdict readWaypoint(LineText& line) {
    const std::string_view whole = line.text;
    const std::size_t nameStart = skipSpaces(whole, 1);
    const std::size_t nameEnd = whole.find(' ', nameStart);
    if (nameEnd == std::string_view::npos) return {Verdict::dropped, kXcsoarNameEnd};
    std::size_t index = skipSpaces(whole, nameEnd);
    const Verdict location = utm_ ? parseUtm(line, index) : parseLatLon(whole, index);
    if (location.kind != Verdict::loaded) return location;
    const std::string_view text = line.text;
    const std::size_t date = text.find(' ', skipSpaces(text, index));
    if (date == std::string_view::npos) return {Verdict::dropped, kXcsoarDateAndTime};
    const std::size_t time = text.find(' ', date + 1);
    if (time == std::string_view::npos) return {Verdict::dropped, kXcsoarDateAndTime};
    if (!converter_.converts(whole.substr(nameStart, nameEnd - nameStart))) {
      return {Verdict::stops, converter_.rule()};
    }
    index = time + 1;
    index = skipSpaces(text, scanDouble(text, index).end);
    if (!converter_.converts(text.substr(std::min(index, text.size())))) {
      return {Verdict::stops, converter_.rule()};
    }
    return location;
  }

  // The reading ends here; what it loaded stays.
  void stop(const Line& line, std::size_t rule) {
    state_ = State::stopped;
    stopRule_ = rule;
    if (isWaypointRecord(line)) noteDrop(outcome_, line, rule);
  }

  // The whole file loads nothing, for the line dropped.
  void refuse(const Drop& drop) {
    state_ = State::refused;
    outcome_.loaded = 0;
    outcome_.firstDrop = drop;
  }

  void hang(const Drop& drop) {
    refuse(drop);
    state_ = State::hung;
  }

  State state_ = State::firstLine;
  bool utm_ = false;
  std::size_t stopRule_ = Drop::kNone;
  FieldConverter converter_;
  UsualRecord usual_;
  Outcome encodingLine_;
  Outcome notANumber_;
  Outcome outcome_;
};

}  // namespace
}  // namespace xcsoar

const ProgramRules& xcsoarRules() {
  static const ProgramRules rules{Program::xcsoar, "xcsoar", "XCSoar", xcsoar::kRules};
  return rules;
}

std::unique_ptr<ProgramReading> makeXcsoarReading() {
  return std::make_unique<xcsoar::XcsoarReading>();
}

}  // namespace dravnik::readers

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
// strtol() in the C locale, so the scanners here accept what those accept.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "readers/program_reading.h"
#include "readers/programs.h"
#include "readers/xcsoar_rules.h"

namespace dravnik::readers {
namespace {

#define XCSOAR_AT "XCSoar/XCSoar@1c687d21 "
// In the order of XcsoarRule.
constexpr std::array<Rule, kXcsoarRuleCount> kRules = {{
    {"es braucht „G  WGS 84“ am Anfang der Datei, allenfalls nach einer Zeile „B …“, "
     "innerhalb der ersten 4096 Bytes",
     "", "", XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:219"},
    {"es braucht ein Leerzeichen nach dem Namen", "", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:157"},
    {"es braucht „A“ vor Breite und Länge", "", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:50"},
    {"es braucht die Breite als Zahl", "", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:17"},
    {"es braucht hinter der Breite N, S, E oder W vor dem nächsten Leerzeichen", "-n", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:26"},
    {"es braucht die Länge als Zahl", "-d -t", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:17"},
    {"es braucht hinter der Länge N, S, E oder W vor dem nächsten Leerzeichen", "-n", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:26"},
    {"es braucht nach „U  0“ (UTM) eine Zonennummer vor den Koordinaten", "", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:80"},
    {"es braucht nach „U  0“ (UTM) nach dem Zonenbuchstaben den Rechtswert als ganze Zahl "
     "mit einem Leerzeichen dahinter",
     "", "", XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:88"},
    {"es braucht nach „U  0“ (UTM) den Hochwert als ganze Zahl mit einem Leerzeichen dahinter", "",
     "", XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:93"},
    {"es braucht nach den Koordinaten Datum und Uhrzeit, beide mit einem Leerzeichen dahinter",
     "-d -t -c", "", XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:181"},
    {"es braucht Koordinaten, die Zahlen sind: an „nan“ oder einer unendlichen Länge hängt das "
     "Laden",
     "-c", "", XCSOAR_AT "src/Math/Angle.cpp:118"},
    {"es braucht nach einem UTF-8-BOM in Name oder Beschreibung nur gültiges UTF-8; am ersten "
     "ungültigen Feld endet das Lesen",
     "-c", "", XCSOAR_AT "src/io/StringConverter.cpp:110"},
    {"es braucht in jedem Namen und jeder Beschreibung ein ASCII-Zeichen, sobald ein Feld kein "
     "UTF-8 war; an einem Feld nur aus Sonderzeichen endet das Lesen",
     "", "", XCSOAR_AT "src/util/UTF8.cpp:374"},
    {"es braucht Zeilen unter 512 KiB; an einer längeren endet das Lesen", "", "",
     XCSOAR_AT "src/io/BufferedReader.cxx:21"},
}};
#undef XCSOAR_AT

// The first 4096 bytes decide the reader (WaypointFileType.cpp:36): a line
// "B ..." must leave room in them for its LF and "G  WGS 84".
constexpr std::string_view kHeaderRecord = "G  WGS 84";
constexpr std::string_view kEncodingRecord = "B ";
constexpr std::uint64_t kFormatProbe = 4096;
constexpr std::uint64_t kLongestEncodingRecord = kFormatProbe - 1 - kHeaderRecord.size();
// BufferedReader holds a line and its LF in at most 512 KiB.
constexpr std::uint64_t kLongestLine = 512 * 1024 - 1;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reading past the end of a view gives the C string's terminator.
char at(std::string_view text, std::size_t index) {
  return index < text.size() ? text[index] : '\0';
}

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
bool isAlnum(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

unsigned hexValue(char c) {
  return isDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

bool startsWithNoCase(std::string_view text, std::size_t index, std::string_view lower) {
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if ((at(text, index + i) | 0x20) != lower[i]) return false;
  }
  return true;
}

std::size_t skipSpaces(std::string_view text, std::size_t index) {
  while (at(text, index) == ' ') ++index;
  return index;
}

enum class Magnitude : std::uint8_t { finite, infinite, notANumber };

struct Scanned {
  std::size_t end;  // where strtod() leaves its end pointer: the start when it read nothing
  Magnitude magnitude;
};

// Exponent digits, saturated far beyond any exponent that matters.
std::size_t scanExponent(std::string_view text, std::size_t index, std::int64_t& exponent) {
  const bool negative = at(text, index) == '-';
  if (at(text, index) == '+' || negative) ++index;
  if (!isDigit(at(text, index))) return 0;
  std::int64_t value = 0;
  for (; isDigit(at(text, index)); ++index) {
    value = std::min<std::int64_t>(value * 10 + (text[index] - '0'), std::int64_t{1} << 40);
  }
  exponent = negative ? -value : value;
  return index;
}

// The digits of 2^1024 - 2^970, halfway between DBL_MAX and the next power
// of two: strtod() rounds from there on to infinity.
constexpr std::string_view kOverflowDigits =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797"
    "75872070963302864166928879109465555478519404026306574886715058206819089020007083836762738548"
    "45817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711"
    "559699508093042880177904174497792";

// Whether the significant digits (the point left out) from the first non-zero
// one, read as a number below 10^309, reach the overflow threshold.
bool decimalDigitsOverflow(std::string_view mantissa, std::size_t first) {
  std::size_t compared = 0;
  for (std::size_t i = first; i < mantissa.size() && compared < kOverflowDigits.size(); ++i) {
    if (mantissa[i] == '.') continue;
    if (mantissa[i] != kOverflowDigits[compared]) return mantissa[i] > kOverflowDigits[compared];
    ++compared;
  }
  return compared == kOverflowDigits.size();
}

Scanned scanDecimal(std::string_view text, std::size_t start, std::size_t index) {
  const std::size_t mantissaStart = index;
  std::int64_t intDigits = 0;
  std::int64_t leadingZeros = 0;
  bool nonZero = false;
  std::size_t first = 0;
  for (; isDigit(at(text, index)); ++index, ++intDigits) {
    if (!nonZero && text[index] == '0') {
      ++leadingZeros;
    } else if (!nonZero) {
      nonZero = true;
      first = index;
    }
  }
  std::int64_t fractionZeros = 0;
  std::int64_t fracDigits = 0;
  if (at(text, index) == '.') {
    for (++index; isDigit(at(text, index)); ++index, ++fracDigits) {
      if (!nonZero && text[index] == '0') {
        ++fractionZeros;
      } else if (!nonZero) {
        nonZero = true;
        first = index;
      }
    }
  }
  if (intDigits + fracDigits == 0) return {start, Magnitude::finite};
  const std::string_view mantissa = text.substr(mantissaStart, index - mantissaStart);
  std::int64_t exponent = 0;
  if ((at(text, index) | 0x20) == 'e') {
    const std::size_t end = scanExponent(text, index + 1, exponent);
    if (end != 0) index = end;
  }
  if (!nonZero) return {index, Magnitude::finite};
  // The power of ten of the first significant digit.
  const std::int64_t power =
      (intDigits > leadingZeros ? intDigits - leadingZeros - 1 : -fractionZeros - 1) + exponent;
  const bool overflows =
      power > 308 || (power == 308 && decimalDigitsOverflow(mantissa, first - mantissaStart));
  return {index, overflows ? Magnitude::infinite : Magnitude::finite};
}

// Whether the 54 bits from the leading one are all ones: from there on, a
// number in [2^1023, 2^1024) rounds to infinity.
bool hexDigitsOverflow(std::string_view mantissa, std::size_t first) {
  int ones = 0;
  bool leading = true;
  for (std::size_t i = first; i < mantissa.size() && ones < 54; ++i) {
    if (mantissa[i] == '.') continue;
    const unsigned value = hexValue(mantissa[i]);
    for (int bit = 3; bit >= 0 && ones < 54; --bit) {
      const bool set = ((value >> bit) & 1U) != 0;
      if (leading && !set) continue;
      leading = false;
      if (!set) return false;
      ++ones;
    }
  }
  return ones == 54;
}

int topBit(unsigned value) {
  int bit = 3;
  while (((value >> bit) & 1U) == 0) --bit;
  return bit;
}

// After "0x": glibc reads "0" alone when no hex digit follows.
Scanned scanHex(std::string_view text, std::size_t index) {
  const std::size_t mantissaStart = index;
  std::int64_t intDigits = 0;
  std::int64_t leadingZeros = 0;
  std::int64_t fractionZeros = 0;
  std::int64_t fracDigits = 0;
  bool nonZero = false;
  std::size_t first = 0;
  for (; isHexDigit(at(text, index)); ++index, ++intDigits) {
    if (nonZero) continue;
    if (text[index] == '0') {
      ++leadingZeros;
    } else {
      nonZero = true;
      first = index;
    }
  }
  if (at(text, index) == '.') {
    for (++index; isHexDigit(at(text, index)); ++index, ++fracDigits) {
      if (nonZero) continue;
      if (text[index] == '0') {
        ++fractionZeros;
      } else {
        nonZero = true;
        first = index;
      }
    }
  }
  if (intDigits + fracDigits == 0) return {mantissaStart - 1, Magnitude::finite};
  const std::string_view mantissa = text.substr(mantissaStart, index - mantissaStart);
  std::int64_t exponent = 0;
  if ((at(text, index) | 0x20) == 'p') {
    const std::size_t end = scanExponent(text, index + 1, exponent);
    if (end != 0) index = end;
  }
  if (!nonZero) return {index, Magnitude::finite};
  const std::int64_t power =
      topBit(hexValue(text[first])) +
      (intDigits > leadingZeros ? 4 * (intDigits - leadingZeros - 1) : -4 * (fractionZeros + 1)) +
      exponent;
  const bool overflows =
      power > 1023 || (power == 1023 && hexDigitsOverflow(mantissa, first - mantissaStart));
  return {index, overflows ? Magnitude::infinite : Magnitude::finite};
}

// strtod() in the C locale: where it stops, and whether the value is finite.
Scanned scanDouble(std::string_view text, std::size_t start) {
  std::size_t index = start;
  while (isCSpace(at(text, index))) ++index;
  if (at(text, index) == '+' || at(text, index) == '-') ++index;
  if (startsWithNoCase(text, index, "inf")) {
    index += 3;
    if (startsWithNoCase(text, index, "inity")) index += 5;
    return {index, Magnitude::infinite};
  }
  if (startsWithNoCase(text, index, "nan")) {
    index += 3;
    if (at(text, index) == '(') {
      std::size_t close = index + 1;
      while (isAlnum(at(text, close)) || at(text, close) == '_') ++close;
      if (at(text, close) == ')') index = close + 1;
    }
    return {index, Magnitude::notANumber};
  }
  if (at(text, index) == '0' && (at(text, index + 1) | 0x20) == 'x')
    return scanHex(text, index + 2);
  return scanDecimal(text, start, index);
}

// strtol(…, 10): where it stops; the start when it read no digit.
std::size_t scanLong(std::string_view text, std::size_t start) {
  std::size_t index = start;
  while (isCSpace(at(text, index))) ++index;
  if (at(text, index) == '+' || at(text, index) == '-') ++index;
  if (!isDigit(at(text, index))) return start;
  while (isDigit(at(text, index))) ++index;
  return index;
}

// XCSoar's ValidateUTF8(): lead bytes and continuations only, so overlong
// forms and surrogates pass, and lead bytes up to 0xFD.
bool validUtf8(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto lead = static_cast<unsigned char>(text[index++]);
    if (lead < 0x80) continue;
    int continuations = 0;
    if ((lead & 0xE0) == 0xC0) {
      continuations = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      continuations = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      continuations = 3;
    } else if ((lead & 0xFC) == 0xF8) {
      continuations = 4;
    } else if ((lead & 0xFE) == 0xFC) {
      continuations = 5;
    } else {
      return false;
    }
    for (; continuations > 0; --continuations, ++index) {
      if (index >= text.size() || (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) {
        return false;
      }
    }
  }
  return true;
}

// XCSoar's StringConverter with its charset guessed from the fields it has
// converted so far: UTF-8 once a field began with a BOM, Latin-1 once a field
// was no valid UTF-8 before that.
class FieldConverter {
 public:
  // Whether Convert() takes the field; false where it throws.
  bool converts(std::string_view field) {
    if (charset_ != Charset::latin1 && field.starts_with(kByteOrderMark)) {
      field.remove_prefix(kByteOrderMark.size());
      charset_ = Charset::utf8;
    }
    if (charset_ == Charset::automatic && !validUtf8(field)) charset_ = Charset::latin1;
    if (field.empty()) return true;
    switch (charset_) {
      case Charset::latin1:
        // Latin1ToUTF8() finds its buffer of twice the field's size too small
        // when every byte doubles.
        return std::any_of(field.begin(), field.end(), isAscii);
      case Charset::utf8:
        return validUtf8(field);
      case Charset::automatic:
        break;
    }
    return true;
  }

  // The rule a field that does not convert breaks.
  std::size_t rule() const {
    return charset_ == Charset::utf8 ? kXcsoarUtf8AfterBom : kXcsoarLatin1Field;
  }

 private:
  enum class Charset : std::uint8_t { automatic, utf8, latin1 };
  Charset charset_ = Charset::automatic;
};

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

LineText lineText(const Line& line) {
  std::string_view whole(line.bytes.data(), line.bytes.size());
  if (line.lineFeed && line.length == line.bytes.size() && whole.ends_with('\r')) {
    whole.remove_suffix(1);
  }
  return {whole, whole.substr(0, whole.find('\0'))};
}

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
    LineText text = lineText(line);
    const char first = at(text.text, 0);
    if (first == 'G' || first == 'B') return;
    if (text.text.starts_with("U  0")) {
      utm_ = true;
      return;
    }
    if (first != 'W') return;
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
  Outcome encodingLine_;
  Outcome notANumber_;
  Outcome outcome_;
};

}  // namespace

const ProgramRules& xcsoarRules() {
  static const ProgramRules rules{Program::xcsoar, "xcsoar", "XCSoar", kRules};
  return rules;
}

std::unique_ptr<ProgramReading> makeXcsoarReading() { return std::make_unique<XcsoarReading>(); }

}  // namespace dravnik::readers

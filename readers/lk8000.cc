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
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "readers/program_reading.h"
#include "readers/programs.h"

namespace dravnik::readers {
namespace {

// In the order in which LK8000 checks them.
enum RuleIndex : std::size_t {
  kHeaderPassedOver,
  kOtherFormat,
  kUnitRecord,
  kLineLength,
  kNameStart,
  kAfterName,
  kLatitudeDegree,
  kLatitudeLength,
  kLatitudeHemisphere,
  kSpaceAfterLatitude,
  kLongitudeDegree,
  kLongitudeLength,
  kLongitudeHemisphere,
  kSpaceAfterLongitude,
  kAfterDate,
  kTime,
  kAfterTime,
  kAltitude,
  kRoomFromAltitude,
  kDescription,
  kAltitudeLength,
  kDescriptionLength,
  kLatitudeRange,
  kLongitudeRange,
  kAltitudeNumber,
  kTakeoffName,
  kRuleCount
};

constexpr std::size_t kNoRule = Drop::kNone;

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

// --- Text as LK8000 sees it -------------------------------------------------

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// tstring.cpp trim_inplace(): " \r\t\n\v\f" off both ends.
std::string_view trimmed(std::string_view text, bool keepEnd) {
  std::size_t begin = 0;
  while (begin < text.size() && isAsciiSpace(text[begin])) ++begin;
  std::size_t end = text.size();
  if (!keepEnd) {
    while (end > begin && isAsciiSpace(text[end - 1])) --end;
  }
  return text.substr(begin, end - begin);
}

bool isContinuation(unsigned char c) { return (c & 0xC0U) == 0x80U; }

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

std::uint64_t wordAt(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

// The high bit of each byte of word that equals byte, exact from the lowest
// one up to the first match (the lowest set bit is always a match).
std::uint64_t bytesEqual(std::uint64_t word, unsigned char byte) {
  const std::uint64_t difference = word ^ (kOnes * byte);
  return (difference - kOnes) & ~difference & kHighBits;
}

// The first byte at or after from that is not ASCII, or text.size().
std::size_t nextNonAscii(std::string_view text, std::size_t from) {
  std::size_t at = from;
  if constexpr (kLittleEndian) {
    for (; at + 8 <= text.size(); at += 8) {
      const std::uint64_t high = wordAt(text, at) & kHighBits;
      if (high != 0) return at + static_cast<std::size_t>(std::countr_zero(high)) / 8;
    }
  }
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0x80U) == 0) ++at;
  return at;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the run of decimal digits from at. Inlined: it runs six times
// a record, mostly over a few bytes.
[[gnu::always_inline]] inline std::size_t digitsEnd(std::string_view text, std::size_t at) {
  if constexpr (kLittleEndian) {
    for (; at + 8 <= text.size(); at += 8) {
      const std::uint64_t word = wordAt(text, at);
      // The lowest byte below '0' (it borrows), above '9' (it reaches the
      // high bit) or above 0x7F: the first that is no digit.
      const std::uint64_t other =
          ((word - kOnes * '0') | (word + kOnes * (0x7F - '9')) | word) & kHighBits;
      if (other != 0) return at + static_cast<std::size_t>(std::countr_zero(other)) / 8;
    }
  }
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

// The length of the valid UTF-8 sequence at text[at], 0 when there is none
// (UTF8.cpp ValidateUTF8(): RFC 3629, no overlong forms, no surrogates,
// nothing above U+10FFFF).
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto byteAt = [&text](std::size_t index) -> unsigned char {
    return index < text.size() ? static_cast<unsigned char>(text[index]) : 0;
  };
  const unsigned char lead = byteAt(at);
  const unsigned char second = byteAt(at + 1);
  if (lead < 0x80U) return 1;
  if (lead < 0xC2U || !isContinuation(second)) return 0;
  if (lead < 0xE0U) return 2;
  if (lead < 0xF0U) {
    if ((lead == 0xE0U && second < 0xA0U) || (lead == 0xEDU && second >= 0xA0U)) return 0;
    return isContinuation(byteAt(at + 2)) ? 3 : 0;
  }
  if (lead < 0xF5U) {
    if ((lead == 0xF0U && second < 0x90U) || (lead == 0xF4U && second >= 0x90U)) return 0;
    return isContinuation(byteAt(at + 2)) && isContinuation(byteAt(at + 3)) ? 4 : 0;
  }
  return 0;
}

bool validUtf8(std::string_view text) {
  for (std::size_t at = nextNonAscii(text, 0); at < text.size(); at = nextNonAscii(text, at)) {
    const std::size_t length = sequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Windows-1252 0x80..0x9F as LK8000 maps them (utils/unicode/CP1252.cpp):
// the five bytes Windows leaves undefined become the C1 controls.
constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// --- Numbers ------------------------------------------------------------------

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lowered(text[i]) != word[i]) return false;
  }
  return true;
}

// An exponent as strtod() reads it after "e" or "p": a sign and digits, or
// nothing (then the letter is not part of the number). Large values are
// capped: any of them sends the number far out of range or to zero.
int exponentAt(std::string_view text, std::size_t& at) {
  std::size_t next = at + 1;
  bool negative = false;
  if (next < text.size() && (text[next] == '+' || text[next] == '-')) {
    negative = text[next] == '-';
    ++next;
  }
  if (next >= text.size() || !isDigit(text[next])) return 0;
  int value = 0;
  for (; next < text.size() && isDigit(text[next]); ++next) {
    if (value < 100000) value = value * 10 + (text[next] - '0');
  }
  at = next;
  return negative ? -value : value;
}

// Whether mantissa * base^exponent is at most limit, exactly. The mantissa
// has at most 15 digits (LK8000 copies at most 15 bytes of a coordinate).
bool scaledAtMost(std::uint64_t mantissa, unsigned base, int exponent, std::uint64_t limit) {
  if (mantissa == 0) return true;
  const int maxUp = base == 10 ? 4 : 9;      // base^maxUp > any limit
  const int maxDown = base == 10 ? 17 : 56;  // limit * base^maxDown > any mantissa
  if (exponent >= maxUp) return false;
  if (exponent <= -maxDown) return true;
  std::uint64_t scale = 1;
  for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) scale *= base;
  return exponent >= 0 ? mantissa * scale <= limit : mantissa <= limit * scale;
}

// "0x" that strtod() takes as the start of a hexadecimal number: a hex digit
// follows, or a point and a hex digit.
bool hexPrefix(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != '0' || lowered(text[at + 1]) != 'x') return false;
  if (hexValue(text[at + 2]) >= 0) return true;
  return text[at + 2] == '.' && at + 3 < text.size() && hexValue(text[at + 3]) >= 0;
}

// The digits of a strtod() number from text[at]: hexadecimal after "0x".
// Returns false where strtod() would read infinity or a value above limit
// in magnitude. strtod() rounds, but no number of at most 15 bytes lies so
// close above 90 or 180 that it rounds down to them, so the exact value
// decides. A text that is no number reads as 0 and a NaN compares false
// both ways: both pass.
bool magnitudeAtMost(std::string_view text, std::size_t at, std::uint64_t limit) {
  const bool hex = hexPrefix(text, at);
  const unsigned base = hex ? 16 : 10;
  if (hex) at += 2;
  std::uint64_t mantissa = 0;
  int exponent = 0;  // in digits of the base
  bool point = false;
  for (; at < text.size(); ++at) {
    const int digit = hex ? hexValue(text[at]) : (isDigit(text[at]) ? text[at] - '0' : -1);
    if (digit >= 0) {
      mantissa = mantissa * base + static_cast<unsigned>(digit);
      if (point) --exponent;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (hex) {
    int binary = exponent * 4;
    if (at < text.size() && lowered(text[at]) == 'p') binary += exponentAt(text, at);
    return scaledAtMost(mantissa, 2, binary, limit);
  }
  if (at < text.size() && lowered(text[at]) == 'e') exponent += exponentAt(text, at);
  return scaledAtMost(mantissa, 10, exponent, limit);
}

// The usual form of a coordinate, digits, a point and digits up to the end:
// 1 when it is at most limit, 0 when above, -1 for any other form. At most
// 15 digits: the whole part cannot overflow.
int plainDecimalWithin(std::string_view text, std::size_t at, std::uint64_t limit) {
  std::uint64_t whole = 0;
  for (; at < text.size(); ++at) {
    const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  const std::size_t fraction = at;
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size(); ++at) {
      if (!isDigit(text[at])) return -1;
    }
  }
  if (at != text.size()) return -1;
  if (whole != limit) return whole < limit ? 1 : 0;
  return text.find_first_of("123456789", fraction) == std::string_view::npos ? 1 : 0;
}

// Whether strtod(text) lies within [-limit, limit], as LK8000 checks a
// coordinate (ParseCOMPE.cpp:326-337, the C locale).
bool coordinateWithin(std::string_view text, std::uint64_t limit) {
  std::size_t at = 0;
  while (at < text.size() && isAsciiSpace(text[at])) ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  if (const int plain = plainDecimalWithin(text, at, limit); plain >= 0) return plain == 1;
  const std::string_view rest = text.substr(at);
  if (startsWithNoCase(rest, "inf")) return false;
  if (startsWithNoCase(rest, "nan")) return true;
  return magnitudeAtMost(text, at, limit);
}

// Whether digits, a point and digits (the whole part wholeLength long) read
// as 9999 exactly.
bool isMinus9999(std::string_view number, std::size_t wholeLength) {
  const std::string_view whole = number.substr(0, wholeLength);
  const std::size_t significant = whole.find_first_not_of('0');
  if (significant == std::string_view::npos || whole.substr(significant) != "9999") return false;
  return number.size() <= wholeLength + 1 ||
         number.find_first_not_of('0', wholeLength + 1) == std::string_view::npos;
}

// ReadAltitude() on LK8000's copy of the altitude: StrToDouble() skips spaces
// and tabs and one "+", then reads "-", digits, "." and digits; an empty
// rest, or anything after the number but m, M, f or F, fails, and so does
// -9999 m (its mark for "no altitude"). No value in feet that fits into the
// copy comes out as -9999 m.
bool altitudeReadable(std::string_view copy) {
  std::size_t at = 0;
  while (at < copy.size() && (copy[at] == ' ' || copy[at] == '\t')) ++at;
  if (at < copy.size() && copy[at] == '+') ++at;
  if (at == copy.size()) return false;
  const bool negative = copy[at] == '-';
  if (negative) ++at;
  const std::size_t whole = at;
  const std::size_t wholeEnd = digitsEnd(copy, whole);
  at = wholeEnd;
  if (at < copy.size() && copy[at] == '.') at = digitsEnd(copy, at + 1);
  const char stop = at < copy.size() ? copy[at] : '\0';
  switch (stop) {
    case '\0':
    case 'm':
    case 'M':
      return !negative || !isMinus9999(copy.substr(whole, at - whole), wholeEnd - whole);
    case 'f':
    case 'F':
      return true;
    default:
      return false;
  }
}

// --- A waypoint record ----------------------------------------------------------

struct Verdict {
  std::size_t rule = kNoRule;  // kNoRule: LK8000 takes the waypoint
  std::string_view name;
};

// The verdict on a line that begins with "W" but not with "W" and a space.
constexpr std::size_t kNotARecord = kRuleCount;

constexpr std::size_t kMinimumLine = 65;
constexpr std::size_t kLongestField = 15;
constexpr std::size_t kLongestDescription = 2 * 250 - 1;  // COMMENT_SIZE * 2 - 1
constexpr std::size_t kAltitudeRoom = 8;

// How a line's bytes stand in the text LK8000 checks. A line of valid UTF-8
// stands as it is; any other line is converted from Windows-1252, each byte
// to one, two or three bytes, and its º (U+00BA) comes from 0xBA alone. The
// check reads the line's own bytes and counts their converted widths: the
// conversion adds bytes only for bytes above 0x7F, and none of those is a
// space or a letter LK8000 looks for.
struct Utf8Line {
  static constexpr std::size_t extra(unsigned char /*byte*/) { return 0; }
  static bool degreeAt(std::string_view text, std::size_t at) {
    return text[at] == '\xC2' && at + 1 < text.size() && text[at + 1] == '\xBA';
  }
  static constexpr std::size_t kDegreeBytes = 2;
  static constexpr std::size_t kDegreeAdded = 0;
};

struct Windows1252Line {
  // The bytes the conversion adds to the byte.
  static std::size_t extra(unsigned char byte) {
    if (byte < 0x80U) return 0;
    return byte < 0xA0U && kWindows1252High[byte - 0x80U] >= 0x800U ? 2 : 1;
  }
  static bool degreeAt(std::string_view text, std::size_t at) { return text[at] == '\xBA'; }
  static constexpr std::size_t kDegreeBytes = 1;
  static constexpr std::size_t kDegreeAdded = 1;  // 0xBA becomes C2 BA
};

// The bytes the conversion adds to text: none for a line of UTF-8.
template <typename Encoding>
std::size_t addedBytes(std::string_view text) {
  std::size_t added = 0;
  if constexpr (!std::is_same_v<Encoding, Utf8Line>) {
    for (std::size_t at = nextNonAscii(text, 0); at < text.size();
         at = nextNonAscii(text, at + 1)) {
      added += Encoding::extra(static_cast<unsigned char>(text[at]));
    }
  }
  return added;
}

// A latitude or longitude as far as read: its text, and whether it lies
// within [-limit, limit] where its form is plain (else -1).
struct Coordinate {
  std::uint64_t limit;
  std::string_view number;
  int within = -1;

  bool inRange() const { return within >= 0 ? within == 1 : coordinateWithin(number, limit); }
};

// ParseCOMPEWayPointString() on a trimmed line that begins with "W". cut:
// the line goes on past text, unseen; LK8000 refuses such a line at the
// latest for its long description, and a search that runs past what is seen
// is taken to end there.
template <typename Encoding>
class RecordCheck {
 public:
  RecordCheck(std::string_view text, bool cut) : text_(text), cut_(cut) {}

  Verdict run() {
    Verdict verdict;
    verdict.rule = check(verdict);
    return verdict;
  }

 private:
  char at(std::size_t index) const { return index < text_.size() ? text_[index] : '\0'; }
  // A rule whose check ran past the seen text of a cut line.
  std::size_t pastEnd(std::size_t rule) const { return cut_ ? kDescriptionLength : rule; }

  // The first space from k, or the end; counts the bytes the conversion adds
  // on the way.
  std::size_t spaceFrom(std::size_t k) {
    if constexpr (kLittleEndian) {
      for (; k + 8 <= text_.size(); k += 8) {
        const std::uint64_t word = wordAt(text_, k);
        const std::uint64_t spaces = bytesEqual(word, ' ');
        if (spaces == 0) {
          addWidened(word, word & kHighBits);
          continue;
        }
        const auto bit = static_cast<unsigned>(std::countr_zero(spaces));
        addWidened(word, word & kHighBits & ((std::uint64_t{1} << bit) - 1));
        return k + bit / 8;
      }
    }
    for (; k < text_.size() && text_[k] != ' '; ++k) {
      added_ += Encoding::extra(static_cast<unsigned char>(text_[k]));
    }
    return k;
  }

  // The bytes of word whose high bits are set in high.
  void addWidened(std::uint64_t word, std::uint64_t high) {
    if constexpr (!std::is_same_v<Encoding, Utf8Line>) {
      for (; high != 0; high &= high - 1) {
        const auto shift = static_cast<unsigned>(std::countr_zero(high)) & ~7U;
        added_ += Encoding::extra(static_cast<unsigned char>(word >> shift));
      }
    }
  }

  // From k to the end, in LK8000's bytes.
  std::size_t restFrom(std::size_t k) const { return text_.size() - k + (allAdded_ - added_); }

  std::size_t check(Verdict& verdict) {
    allAdded_ = addedBytes<Encoding>(text_);
    if (!cut_ && text_.size() + allAdded_ < kMinimumLine) return kLineLength;
    if (at(1) != ' ') return kNotARecord;
    std::size_t k = 2;
    if (at(2) == ' ') {
      if (at(3) == ' ') return kNameStart;
      k = 3;
    }
    const std::size_t nameEnd = spaceFrom(k);
    // Without a space the name runs to the end, and LK8000 looks for "A"
    // past it.
    if (nameEnd == text_.size()) return pastEnd(kAfterName);
    verdict.name = text_.substr(k, nameEnd - k);
    if (at(nameEnd + 1) != 'A' || at(nameEnd + 2) != ' ') return kAfterName;
    k = nameEnd + 3;
    if (const std::size_t rule = coordinate(k, latitude_, "NS", kLatitudeDegree); rule != kNoRule) {
      return rule;
    }
    if (const std::size_t rule = coordinate(k, longitude_, "EW", kLongitudeDegree);
        rule != kNoRule) {
      return rule;
    }
    if (const std::size_t rule = dateTimeAltitude(k); rule != kNoRule) return rule;
    if (!latitude_.inRange()) return kLatitudeRange;
    if (!longitude_.inRange()) return kLongitudeRange;
    if (!altitudeReadable(altitudeCopy_)) return kAltitudeNumber;
    return kNoRule;
  }

  // The number, "º", the hemisphere and a space; degreeRule and the three
  // rules after it in the table. LK8000 looks for the first º from k, however
  // far. On the way the number is read as far as it is plain decimal digits
  // and a point, the usual form: within tells whether it is at most limit,
  // -1 for any other form.
  std::size_t coordinate(std::size_t& k, Coordinate& coordinate, std::string_view hemispheres,
                         std::size_t degreeRule) {
    const std::size_t wholeEnd = digitsEnd(text_, k);
    std::uint64_t whole = 0;
    for (std::size_t d = k; d < wholeEnd && whole <= coordinate.limit; ++d) {
      whole = whole * 10 + static_cast<unsigned>(text_[d] - '0');
    }
    std::size_t degree = wholeEnd;
    if (degree < text_.size() && text_[degree] == '.') degree = digitsEnd(text_, degree + 1);
    const bool plain = degree < text_.size() && Encoding::degreeAt(text_, degree);
    std::size_t widened = 0;
    if (!plain) {
      for (; degree < text_.size() && !Encoding::degreeAt(text_, degree); ++degree) {
        widened += Encoding::extra(static_cast<unsigned char>(text_[degree]));
      }
    }
    if (degree == text_.size()) return pastEnd(degreeRule);
    if (degree - k + widened > kLongestField) return degreeRule + 1;
    added_ += widened + Encoding::kDegreeAdded;
    coordinate.number = text_.substr(k, degree - k);
    if (!plain) {
      coordinate.within = -1;
    } else if (whole != coordinate.limit) {
      coordinate.within = whole < coordinate.limit ? 1 : 0;
    } else {
      // After the point, if any.
      const std::string_view fraction =
          degree > wholeEnd ? text_.substr(wholeEnd + 1, degree - wholeEnd - 1) : "";
      coordinate.within = fraction.find_first_not_of('0') == std::string_view::npos ? 1 : 0;
    }
    k = degree + Encoding::kDegreeBytes;
    if (k >= text_.size() && cut_) return kDescriptionLength;
    if (at(k) != hemispheres[0] && at(k) != hemispheres[1]) return degreeRule + 2;
    if (at(k + 1) != ' ') return pastEnd(degreeRule + 3);
    k += 2;
    return kNoRule;
  }

  std::size_t dateTimeAltitude(std::size_t k) {
    std::size_t space = spaceFrom(k);
    if (space == text_.size()) return pastEnd(kAfterDate);
    k = space + 1;
    if (k >= text_.size()) return pastEnd(kTime);
    if (text_[k] == ' ') return kTime;
    space = spaceFrom(k);
    if (space == text_.size()) return pastEnd(kAfterTime);
    k = space + 1;
    if (k >= text_.size()) return pastEnd(kAltitude);
    if (text_[k] == ' ') return kAltitude;
    if (!cut_ && restFrom(k) < kAltitudeRoom) return kRoomFromAltitude;
    const std::size_t addedBefore = added_;
    space = spaceFrom(k);
    if (space == text_.size()) return pastEnd(kDescription);
    if (space - k + (added_ - addedBefore) > kLongestField) return kAltitudeLength;
    // LK8000 copies as many bytes as the altitude has, from the space before
    // it: the altitude without its last byte. Where that byte converts to
    // more, the copy ends within it, on a byte that stops the number.
    const bool lastWidens = Encoding::extra(static_cast<unsigned char>(text_[space - 1])) > 0;
    altitudeCopy_ = text_.substr(k, space - k - (lastWidens ? 0 : 1));
    if (cut_ || restFrom(space + 1) > kLongestDescription) return kDescriptionLength;
    return kNoRule;
  }

  std::string_view text_;
  bool cut_;
  std::size_t allAdded_ = 0;
  std::size_t added_ = 0;  // before the position reached
  Coordinate latitude_{90, {}, -1};
  Coordinate longitude_{180, {}, -1};
  std::string_view altitudeCopy_;
};

static_assert(kLatitudeLength == kLatitudeDegree + 1 &&
              kLatitudeHemisphere == kLatitudeDegree + 2 &&
              kSpaceAfterLatitude == kLatitudeDegree + 3);
static_assert(kLongitudeLength == kLongitudeDegree + 1 &&
              kLongitudeHemisphere == kLongitudeDegree + 2 &&
              kSpaceAfterLongitude == kLongitudeDegree + 3);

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
    if (outcome_.loaded == kTakeoffIndex && verdict.name == "TAKEOFF") return kTakeoffName;
    ++outcome_.loaded;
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
};

}  // namespace

const ProgramRules& lk8000Rules() {
  static const ProgramRules rules{Program::lk8000, "lk8000", "LK8000", kRules};
  return rules;
}

std::unique_ptr<ProgramReading> makeLk8000Reading() { return std::make_unique<Lk8000Reading>(); }

}  // namespace dravnik::readers

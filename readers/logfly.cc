// How Logfly reads a waypoint file (src/utils/geo/wayp-read.js, readFile).
//
// Logfly reads the whole file into a JavaScript string, decoding UTF-8 as
// Node does (each maximal invalid subpart becomes one U+FFFD, a BOM stays
// U+FEFF). It then picks the format by looking for texts anywhere in the
// file, in this order: "OziExplorer", "<kml xmlns", "<?xml version="1.0"" or
// "version="1.1"", "rwdir" or "Rwdir"; only where none of them occurs and the
// first two lines are a CompeGPS header does it read CompeGPS records. Then
// every line from the third on is searched (unanchored) with one regular
// expression, and a waypoint is kept when its latitude and longitude, rounded
// to five decimals, are not 0.
//
// The expression works on UTF-16 code units, so the lines are looked at as
// units here too: an ASCII unit stands as itself, any other unit is kWide,
// or kWideSpace where JavaScript's \s takes it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "readers/program_reading.h"
#include "readers/programs.h"

namespace dravnik::readers {
namespace {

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

// ---------------------------------------------------------------------------
// UTF-8 as Node decodes it, and the UTF-16 units that come of it.

constexpr std::uint8_t kWide = 0x80;
constexpr std::uint8_t kWideSpace = 0x81;
constexpr std::uint8_t kEnd = 0xFE;
constexpr char32_t kReplacement = 0xFFFD;

struct Sequence {
  std::size_t length;  // bytes taken: the whole character, or the invalid subpart
  char32_t codePoint;  // kReplacement where the bytes are not a character
};

// The character whose first byte, not ASCII, stands at bytes[at]. An invalid
// sequence ends before the first byte that cannot continue it, which is read
// anew: each maximal invalid subpart is one U+FFFD.
Sequence decodeSequence(std::span<const char> bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  std::size_t needed = 0;
  unsigned char lowest = 0x80;
  unsigned char highest = 0xBF;
  char32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    codePoint = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    codePoint = lead & 0x0FU;
    if (lead == 0xE0) lowest = 0xA0;
    if (lead == 0xED) highest = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    codePoint = lead & 0x07U;
    if (lead == 0xF0) lowest = 0x90;
    if (lead == 0xF4) highest = 0x8F;
  } else {
    return {1, kReplacement};
  }
  std::size_t length = 1;
  for (; needed > 0; --needed, ++length) {
    if (at + length >= bytes.size()) return {length, kReplacement};
    const auto byte = static_cast<unsigned char>(bytes[at + length]);
    if (byte < lowest || byte > highest) return {length, kReplacement};
    lowest = 0x80;
    highest = 0xBF;
    codePoint = (codePoint << 6U) | (byte & 0x3FU);
  }
  return {length, codePoint};
}

// JavaScript's \s beyond ASCII: the Unicode space separators, the line and
// paragraph separators and U+FEFF.
bool isWideJsSpace(char32_t codePoint) {
  return codePoint == 0xA0 || codePoint == 0x1680 || (codePoint >= 0x2000 && codePoint <= 0x200A) ||
         codePoint == 0x2028 || codePoint == 0x2029 || codePoint == 0x202F || codePoint == 0x205F ||
         codePoint == 0x3000 || codePoint == 0xFEFF;
}

bool isJsSpace(std::uint8_t unit) {
  return unit == ' ' || (unit >= '\t' && unit <= '\r') || unit == kWideSpace;
}
bool isDigit(std::uint8_t unit) { return unit >= '0' && unit <= '9'; }
bool isWord(std::uint8_t unit) {
  return isDigit(unit) || (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
         unit == '_';
}
// \W: any unit that is there and is not a word character.
bool isNonWord(std::uint8_t unit) { return unit != kEnd && !isWord(unit); }
// The name's class [a-zA-Z0-9_\s].
bool inNameClass(std::uint8_t unit) { return isWord(unit) || isJsSpace(unit); }

// The units of a line from a byte on, with one unit of lookahead: unit() is
// the current one (kEnd past the last), byte() where its bytes begin.
class Units {
 public:
  Units(std::span<const char> bytes, std::size_t at) : bytes_(bytes), next_(at) { advance(); }

  std::uint8_t unit() const { return unit_; }
  std::size_t byte() const { return byte_; }

  void advance() {
    byte_ = next_;
    if (lowSurrogate_) {
      lowSurrogate_ = false;
      unit_ = kWide;
      return;
    }
    if (next_ >= bytes_.size()) {
      unit_ = kEnd;
      return;
    }
    const auto byte = static_cast<unsigned char>(bytes_[next_]);
    if (byte < 0x80) {
      ++next_;
      unit_ = byte;
      return;
    }
    const Sequence sequence = decodeSequence(bytes_, next_);
    next_ += sequence.length;
    lowSurrogate_ = sequence.codePoint >= 0x10000;
    unit_ = isWideJsSpace(sequence.codePoint) ? kWideSpace : kWide;
  }

  // Takes the current unit where it is the one asked for, or one of three.
  bool take(std::uint8_t wanted) { return take(wanted, wanted, wanted); }
  bool take(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    if (unit_ != a && unit_ != b && unit_ != c) return false;
    advance();
    return true;
  }
  template <typename Test>
  bool takeIf(Test test) {
    if (!test(unit_)) return false;
    advance();
    return true;
  }
  // Takes the longest run of ASCII digits: its bytes.
  std::span<const char> digits() {
    const std::size_t from = byte_;
    while (isDigit(unit_)) advance();
    return bytes_.subspan(from, byte_ - from);
  }

 private:
  std::span<const char> bytes_;
  std::size_t next_;
  std::size_t byte_ = 0;
  std::uint8_t unit_ = kEnd;
  bool lowSurrogate_ = false;
};

// ---------------------------------------------------------------------------
// The waypoint expression of readCompe:
//   W\s{2}([a-zA-Z0-9_\s]{2,})\s{1}A\s(\d+\.\d*)\W([N|S])\s(\d+\.\d*)\W([E|W])
//   \s\d{1,2}-\w{3}-\d{2,4}\s\d{2}:\d{2}:\d{2}\s(\d+\.?\d*)\s(.*)
//
// The name's class holds neither '.' nor any unit the rest needs before the
// latitude's point, so a match from a given W is fixed: the name runs to the
// last "\sA\s" before the first unit outside the class, which must be the
// latitude's point, and every later part is a run that can end one way only.
// Of the W's that begin a match, JavaScript takes the first; they all share
// the latitude and longitude of the run they stand in.

// The parts, in the order the expression checks them.
enum class Part : std::uint8_t { nameAndA, latitude, longitude, date, time, altitude, none };

constexpr std::array<std::size_t, 6> kPartRule = {kNameAndA, kLatitude, kLongitude,
                                                  kDate,     kTime,     kAltitude};

struct Coordinates {
  std::span<const char> latitudeWhole;
  std::span<const char> latitudeFraction;
  std::span<const char> longitudeWhole;
  std::span<const char> longitudeFraction;
};

// What follows the latitude's point; units stand on the unit after it.
Part matchAfterLatitudePoint(Units& units, Coordinates& coordinates) {
  coordinates.latitudeFraction = units.digits();
  if (!units.takeIf(isNonWord) || !units.take('N', '|', 'S')) return Part::latitude;
  if (!units.takeIf(isJsSpace)) return Part::longitude;
  coordinates.longitudeWhole = units.digits();
  if (coordinates.longitudeWhole.empty() || !units.take('.')) return Part::longitude;
  coordinates.longitudeFraction = units.digits();
  if (!units.takeIf(isNonWord) || !units.take('E', '|', 'W')) return Part::longitude;

  if (!units.takeIf(isJsSpace)) return Part::date;
  const std::size_t day = units.digits().size();
  if (day < 1 || day > 2 || !units.take('-')) return Part::date;
  if (!units.takeIf(isWord) || !units.takeIf(isWord) || !units.takeIf(isWord)) return Part::date;
  if (!units.take('-')) return Part::date;
  const std::size_t year = units.digits().size();
  if (year < 2 || year > 4 || !units.takeIf(isJsSpace)) return Part::date;

  for (int field = 0; field < 3; ++field) {
    if (!units.takeIf(isDigit) || !units.takeIf(isDigit)) return Part::time;
    if (field < 2 ? !units.take(':') : !units.takeIf(isJsSpace)) return Part::time;
  }

  if (units.digits().empty()) return Part::altitude;
  if (units.take('.')) units.digits();
  if (!units.takeIf(isJsSpace)) return Part::altitude;
  return Part::none;  // (.*) takes whatever is left
}

// Where the latest units put the search within one run of the name's class.
struct RunState {
  bool hasStart = false;  // a "W\s\s" in this run: the first one
  std::uint64_t start = 0;
  bool inDigits = false;  // the last unit was a digit
  std::uint64_t digitsUnit = 0;
  std::size_t digitsByte = 0;
  bool markerBefore = false;  // "\sA\s" just before those digits
};

struct Search {
  bool matched = false;
  Coordinates coordinates;
};

// The first match of the expression in the bytes, and its coordinates.
Search searchRecord(std::span<const char> bytes) {
  const void* const firstW = std::memchr(bytes.data(), 'W', bytes.size());
  if (firstW == nullptr) return {};
  Units units(bytes, static_cast<std::size_t>(static_cast<const char*>(firstW) - bytes.data()));
  std::array<std::uint8_t, 3> before = {kEnd, kEnd, kEnd};  // the last three units, latest first
  RunState run;
  for (std::uint64_t index = 0; units.unit() != kEnd; ++index) {
    const std::uint8_t unit = units.unit();
    if (inNameClass(unit)) {
      if (!run.hasStart && isJsSpace(unit) && isJsSpace(before[0]) && before[1] == 'W') {
        run.hasStart = true;
        run.start = index - 2;
      }
      if (!isDigit(unit)) {
        run.inDigits = false;
      } else if (!run.inDigits) {
        run.inDigits = true;
        run.digitsUnit = index;
        run.digitsByte = units.byte();
        run.markerBefore = isJsSpace(before[0]) && before[1] == 'A' && isJsSpace(before[2]);
      }
    } else {
      // A name of at least two units lies between "W\s\s" and "\sA\s".
      if (unit == '.' && run.inDigits && run.markerBefore && run.hasStart &&
          run.start + 8 <= run.digitsUnit) {
        Units rest = units;
        Search found;
        found.coordinates.latitudeWhole =
            bytes.subspan(run.digitsByte, units.byte() - run.digitsByte);
        rest.advance();
        if (matchAfterLatitudePoint(rest, found.coordinates) == Part::none) {
          found.matched = true;
          return found;
        }
      }
      run = RunState{};
    }
    before = {unit, before[0], before[1]};
    units.advance();
  }
  return {};
}

// Where a match from the line's first unit fails: the part a pilot is told
// of, for a waypoint record the expression finds nowhere.
Part failingPart(std::span<const char> bytes) {
  Units units(bytes, 0);
  if (!units.take('W') || !units.takeIf(isJsSpace) || !units.takeIf(isJsSpace)) {
    return Part::nameAndA;
  }
  std::array<std::uint8_t, 3> before = {' ', ' ', 'W'};
  RunState run;
  std::uint64_t index = 3;
  for (; inNameClass(units.unit()); ++index) {
    const std::uint8_t unit = units.unit();
    if (!isDigit(unit)) {
      run.inDigits = false;
    } else if (!run.inDigits) {
      run.inDigits = true;
      run.digitsUnit = index;
      run.markerBefore = isJsSpace(before[0]) && before[1] == 'A' && isJsSpace(before[2]);
    }
    before = {unit, before[0], before[1]};
    units.advance();
  }
  if (run.inDigits && run.markerBefore && run.digitsUnit >= 8) {
    if (!units.take('.')) return Part::latitude;
    Coordinates ignored;
    return matchAfterLatitudePoint(units, ignored);
  }
  if (isJsSpace(before[0]) && before[1] == 'A' && isJsSpace(before[2]) && index >= 8) {
    return Part::latitude;
  }
  return Part::nameAndA;
}

// ---------------------------------------------------------------------------
// Numbers as Logfly compares them with 0.

// parseFloat(digits).toFixed(5) is "0.00000" exactly when the double is
// below 5e-6, that is when the decimal is at most the midpoint of the two
// doubles around 5e-6 (at the midpoint itself, the even one is the lower).
constexpr std::string_view kFiveMillionthsMidpoint =
    "00000499999999999999998549879594300637819515031878836452960968017578125";

bool roundsToZero(std::span<const char> whole, std::span<const char> fraction) {
  if (std::any_of(whole.begin(), whole.end(), [](char digit) { return digit != '0'; })) {
    return false;
  }
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    const char bound = i < kFiveMillionthsMidpoint.size() ? kFiveMillionthsMidpoint[i] : '0';
    if (fraction[i] != bound) return fraction[i] < bound;
  }
  return true;
}

// 2^-1075, half the least double, in significant digits: a decimal of
// magnitude 1e-324 rounds to 0 when it is at most this.
constexpr std::string_view kHalfLeastDouble =
    "247032822920623272088284396434110686182529901307162382212792841250337753635104375932649918180"
    "817996189898282347722858865463328355177969898199387398005390939063150356595155702263922908583"
    "924491051844359318028499365361525003193704576782492193656236698636584807570015857692699037063"
    "119282795585513329278343384093519780155312465972635795746227664652728272200563740064854999770"
    "965994704540208281662262378573934507363390079677619305775067401763246736009689513405355374585"
    "166611342237666786041621596804619144672918403005300575308490487653917113865916462395249126236"
    "538818796362393732804238910186723484976682350898633885879256283027559956575244555072551893136"
    "908362547791869486679949683240497058210285131854513962138377228261454376934125320985913276672"
    "36328125";

bool isAsciiSpaceOrWide(Units& units) { return units.takeIf(isJsSpace); }

// Whether JavaScript's Number(text) is 0 (NaN is not): text trimmed of
// white space, then empty, a hexadecimal, octal or binary literal of zeros,
// or a decimal that is 0 or too small for a double.
bool numberIsZero(std::span<const char> text) {
  Units units(text, 0);
  while (isAsciiSpaceOrWide(units)) {
  }
  if (units.unit() == kEnd) return true;
  const auto atEnd = [](Units& rest) {
    while (isAsciiSpaceOrWide(rest)) {
    }
    return rest.unit() == kEnd;
  };
  if (units.unit() == '0') {
    Units radix = units;
    radix.advance();
    const std::uint8_t letter = radix.unit() | 0x20U;
    if (letter == 'x' || letter == 'o' || letter == 'b') {
      radix.advance();
      const auto isRadixDigit = [letter](std::uint8_t unit) {
        if (letter == 'b') return unit == '0' || unit == '1';
        if (letter == 'o') return unit >= '0' && unit <= '7';
        return isDigit(unit) || ((unit | 0x20U) >= 'a' && (unit | 0x20U) <= 'f');
      };
      bool any = false;
      bool zero = true;
      while (isRadixDigit(radix.unit())) {
        any = true;
        zero = zero && radix.unit() == '0';
        radix.advance();
      }
      return any && zero && atEnd(radix);
    }
  }
  units.take('+', '-', '-');
  if (units.unit() == 'I') return false;  // Infinity, or NaN
  const std::span<const char> whole = units.digits();
  std::span<const char> fraction;
  if (units.take('.')) fraction = units.digits();
  if (whole.empty() && fraction.empty()) return false;
  std::int64_t exponent = 0;
  if (units.take('e', 'E', 'E')) {
    const bool negative = units.unit() == '-';
    units.take('+', '-', '-');
    const std::span<const char> digits = units.digits();
    if (digits.empty()) return false;
    for (const char digit : digits)
      exponent = std::min<std::int64_t>(exponent * 10 + (digit - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  if (!atEnd(units)) return false;
  // The significant digits and the power of ten of the first of them.
  const auto significant = [&](std::size_t i) {
    return i < whole.size() ? whole[i] : fraction[i - whole.size()];
  };
  const std::size_t count = whole.size() + fraction.size();
  std::size_t first = 0;
  while (first < count && significant(first) == '0') ++first;
  if (first == count) return true;
  const std::int64_t power =
      static_cast<std::int64_t>(whole.size()) - static_cast<std::int64_t>(first) - 1 + exponent;
  if (power != -324) return power < -324;
  for (std::size_t i = first; i < count; ++i) {
    const std::size_t at = i - first;
    const char bound = at < kHalfLeastDouble.size() ? kHalfLeastDouble[at] : '0';
    if (significant(i) != bound) return significant(i) < bound;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The texts that make Logfly read the file in another format.

enum Format : std::uint8_t { kOzi, kKml, kGpx, kCup, kFormats };

bool holdsAt(std::span<const char> bytes, std::size_t at, std::string_view text) {
  return at <= bytes.size() && bytes.size() - at >= text.size() &&
         std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

enum ByteKind : std::uint8_t { kPlain, kComma, kZ, kAngle, kQuote, kSmallW, kK };

constexpr std::array<std::uint8_t, 256> makeByteKinds() {
  std::array<std::uint8_t, 256> kinds{};
  kinds[','] = kComma;
  kinds['z'] = kZ;
  kinds['<'] = kAngle;
  kinds['"'] = kQuote;
  kinds['w'] = kSmallW;
  kinds['k'] = kK;
  return kinds;
}
constexpr std::array<std::uint8_t, 256> kByteKinds = makeByteKinds();

// What one pass over a line's bytes finds.
struct LineScan {
  std::array<bool, kFormats> format{};
  bool task = false;  // "task" or "Task"
  std::size_t commas = 0;
  std::array<std::size_t, 4> comma{};  // where the first four commas stand
};

LineScan scanLine(std::span<const char> bytes) {
  LineScan scan;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    switch (kByteKinds[static_cast<unsigned char>(bytes[i])]) {
      case kPlain:
        break;
      case kComma:
        if (scan.commas < scan.comma.size()) scan.comma[scan.commas] = i;
        ++scan.commas;
        break;
      case kZ:
        if (i >= 1 && holdsAt(bytes, i - 1, "OziExplorer")) scan.format[kOzi] = true;
        break;
      case kAngle:
        if (holdsAt(bytes, i, "<kml xmlns")) scan.format[kKml] = true;
        if (holdsAt(bytes, i, "<?xml version=\"1.0\"")) scan.format[kGpx] = true;
        break;
      case kQuote:
        if (i >= 8 && holdsAt(bytes, i - 8, "version=\"1.1\"")) scan.format[kGpx] = true;
        break;
      case kSmallW:
        if (i >= 1 && (bytes[i - 1] == 'r' || bytes[i - 1] == 'R') &&
            holdsAt(bytes, i + 1, "dir")) {
          scan.format[kCup] = true;
        }
        break;
      case kK:
        if (i >= 3 && (bytes[i - 3] == 't' || bytes[i - 3] == 'T') && bytes[i - 2] == 'a' &&
            bytes[i - 1] == 's') {
          scan.task = true;
        }
        break;
      default:
        break;
    }
  }
  return scan;
}

// Whether the line, white space taken out, holds the text (of at most
// eight letters): a search that never steps back over the line.
bool holdsWithoutSpaces(std::span<const char> bytes, std::string_view text) {
  std::array<std::size_t, 8> fallback{};  // the longest proper border of text[0..i]
  for (std::size_t i = 1, border = 0; i < text.size(); ++i) {
    while (border > 0 && text[i] != text[border]) border = fallback[border - 1];
    if (text[i] == text[border]) ++border;
    fallback[i] = border;
  }
  std::size_t matched = 0;
  for (Units units(bytes, 0); units.unit() != kEnd; units.advance()) {
    const std::uint8_t unit = units.unit();
    if (isJsSpace(unit)) continue;
    while (matched > 0 && unit != static_cast<std::uint8_t>(text[matched])) {
      matched = fallback[matched - 1];
    }
    if (unit == static_cast<std::uint8_t>(text[matched])) ++matched;
    if (matched == text.size()) return true;
  }
  return false;
}

bool isWaypointRecord(const Line& line) {
  return line.bytes.size() >= 2 && line.bytes[0] == 'W' && line.bytes[1] == ' ';
}

// The fields of a SeeYou header that Logfly's readCup looks for.
struct CupHeader {
  bool good = false;
  std::size_t fieldsNeeded = 0;  // a record with fewer ends the reading
  std::size_t latitude = 0;
  std::size_t longitude = 0;
};

CupHeader readCupHeader(std::span<const char> bytes) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t name = kNone;
  std::size_t alt = kNone;
  std::size_t desc = kNone;
  std::size_t lat = kNone;
  std::size_t lon = kNone;
  std::size_t field = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != ',') continue;
    const std::string_view text(bytes.data() + from, i - from);
    if (text == "code") name = field;
    if (text == "elev") alt = field;
    if (text == "name") desc = field;
    if (text == "lat") lat = field;  // and, falling through, lon
    if (text == "lat" || text == "lon") lon = field;
    ++field;
    from = i + 1;
  }
  CupHeader header;
  header.good = name != kNone && alt != kNone && desc != kNone && lat != kNone && lon != kNone;
  if (header.good) {
    header.fieldsNeeded = std::max({name, alt, desc}) + 1;
    header.latitude = lat;
    header.longitude = lon;
  }
  return header;
}

// ---------------------------------------------------------------------------

// V8's longest string: Node's readFileSync(path, 'utf8') throws on a file of
// this many bytes or more, before it decodes them, whatever they decode to.
constexpr std::uint64_t kLongestString = (std::uint64_t{1} << 29U) - 24;

class LogflyReading final : public ProgramReading {
 public:
  void line(const Line& line) override {
    const LineScan scan = scanLine(line.bytes);
    countBytes(line);
    for (std::size_t format = 0; format < kFormats; ++format) {
      if (scan.format[format] && !formatSeen_[format]) {
        formatSeen_[format] = true;
        noteDrop(formatOutcome_[format], line, kOziText + format);
      }
    }
    if (line.number <= 2) {
      readHeaderLine(line);
    } else {
      readRecord(line);
    }
    readAsOzi(line, scan);
    readAsCup(line, scan);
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
      const Coordinates& at = search.coordinates;
      if (!roundsToZero(at.latitudeWhole, at.latitudeFraction) &&
          !roundsToZero(at.longitudeWhole, at.longitudeFraction)) {
        ++compeOutcome_.loaded;
      } else if (isWaypointRecord(line)) {
        noteDrop(compeOutcome_, line, kNotZero);
      }
    } else if (isWaypointRecord(line)) {
      const Part part = failingPart(line.bytes);
      noteDrop(compeOutcome_, line,
               part == Part::none ? kNameAndA : kPartRule[static_cast<std::size_t>(part)]);
    }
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

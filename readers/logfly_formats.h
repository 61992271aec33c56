// What Logfly's readFile does besides reading CompeGPS records: the texts
// that make it read a file in another format, how it reads OziExplorer and
// SeeYou records, and how it finds the CompeGPS header.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "readers/logfly_units.h"

namespace dravnik::readers::logfly {

// The texts that make Logfly read the file in another format.

enum Format : std::uint8_t { kOzi, kKml, kGpx, kCup, kFormats };

inline bool holdsAt(std::span<const char> bytes, std::size_t at, std::string_view text) {
  return at <= bytes.size() && bytes.size() - at >= text.size() &&
         std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

enum ByteKind : std::uint8_t { kPlain, kComma, kZ, kAngle, kQuote, kSmallW, kK };

inline constexpr std::array<std::uint8_t, 256> makeByteKinds() {
  std::array<std::uint8_t, 256> kinds{};
  kinds[','] = kComma;
  kinds['z'] = kZ;
  kinds['<'] = kAngle;
  kinds['"'] = kQuote;
  kinds['w'] = kSmallW;
  kinds['k'] = kK;
  return kinds;
}
inline constexpr std::array<std::uint8_t, 256> kByteKinds = makeByteKinds();

// What one pass over a line's bytes finds.
struct LineScan {
  std::array<bool, kFormats> format{};
  bool task = false;  // "task" or "Task"
  std::size_t commas = 0;
  std::array<std::size_t, 4> comma{};  // where the first four commas stand
};

inline LineScan scanLine(std::span<const char> bytes) {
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
inline bool holdsWithoutSpaces(std::span<const char> bytes, std::string_view text) {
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

// The fields of a SeeYou header that Logfly's readCup looks for.
struct CupHeader {
  bool good = false;
  std::size_t fieldsNeeded = 0;  // a record with fewer ends the reading
  std::size_t latitude = 0;
  std::size_t longitude = 0;
};

inline CupHeader readCupHeader(std::span<const char> bytes) {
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

// Numbers in OziExplorer records, as readOzi compares them with 0.

// 2^-1075, half the least double, in significant digits: a decimal of
// magnitude 1e-324 rounds to 0 when it is at most this.
inline constexpr std::string_view kHalfLeastDouble =
    "247032822920623272088284396434110686182529901307162382212792841250337753635104375932649918180"
    "817996189898282347722858865463328355177969898199387398005390939063150356595155702263922908583"
    "924491051844359318028499365361525003193704576782492193656236698636584807570015857692699037063"
    "119282795585513329278343384093519780155312465972635795746227664652728272200563740064854999770"
    "965994704540208281662262378573934507363390079677619305775067401763246736009689513405355374585"
    "166611342237666786041621596804619144672918403005300575308490487653917113865916462395249126236"
    "538818796362393732804238910186723484976682350898633885879256283027559956575244555072551893136"
    "908362547791869486679949683240497058210285131854513962138377228261454376934125320985913276672"
    "36328125";

inline bool isAsciiSpaceOrWide(Units& units) { return units.takeIf(isJsSpace); }

// Whether JavaScript's Number(text) is 0 (NaN is not): text trimmed of
// white space, then empty, a hexadecimal, octal or binary literal of zeros,
// or a decimal that is 0 or too small for a double.
inline bool numberIsZero(std::span<const char> text) {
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

}  // namespace dravnik::readers::logfly

// strtod() and strtol() as XCSoar's CompeGPS reader calls them, in the C
// locale (readers/xcsoar.cc): where each stops, and whether a number read is
// finite.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/byte_words.h"

namespace dravnik::readers::xcsoar {

// Reading past the end of a view gives the C string's terminator.
inline char at(std::string_view text, std::size_t index) {
  return index < text.size() ? text[index] : '\0';
}

inline std::size_t skipSpaces(std::string_view text, std::size_t index) {
  while (at(text, index) == ' ') ++index;
  return index;
}

inline bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isHexDigit(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
inline bool isAlnum(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

inline unsigned hexValue(char c) {
  return isDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

inline bool startsWithNoCase(std::string_view text, std::size_t index, std::string_view lower) {
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if ((at(text, index + i) | 0x20) != lower[i]) return false;
  }
  return true;
}

enum class Magnitude : std::uint8_t { finite, infinite, notANumber };

struct Scanned {
  std::size_t end;  // where strtod() leaves its end pointer: the start when it read nothing
  Magnitude magnitude;
};

// Exponent digits, saturated far beyond any exponent that matters.
inline std::size_t scanExponent(std::string_view text, std::size_t index, std::int64_t& exponent) {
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
inline bool decimalDigitsOverflow(std::string_view mantissa, std::size_t first) {
  std::size_t compared = 0;
  for (std::size_t i = first; i < mantissa.size() && compared < kOverflowDigits.size(); ++i) {
    if (mantissa[i] == '.') continue;
    if (mantissa[i] != kOverflowDigits[compared]) return mantissa[i] > kOverflowDigits[compared];
    ++compared;
  }
  return compared == kOverflowDigits.size();
}

inline Scanned scanDecimal(std::string_view text, std::size_t start, std::size_t index) {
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
inline bool hexDigitsOverflow(std::string_view mantissa, std::size_t first) {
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

inline int topBit(unsigned value) {
  int bit = 3;
  while (((value >> bit) & 1U) == 0) --bit;
  return bit;
}

// After "0x": glibc reads "0" alone when no hex digit follows.
inline Scanned scanHex(std::string_view text, std::size_t index) {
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
inline Scanned scanDouble(std::string_view text, std::size_t start) {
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
inline std::size_t scanLong(std::string_view text, std::size_t start) {
  std::size_t index = start;
  while (isCSpace(at(text, index))) ++index;
  if (at(text, index) == '+' || at(text, index) == '-') ++index;
  if (!isDigit(at(text, index))) return start;
  while (isDigit(at(text, index))) ++index;
  return index;
}

}  // namespace dravnik::readers::xcsoar

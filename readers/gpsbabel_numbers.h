// The parts of GPSBabel's number reading (its atof(): strtod() in the C
// locale) that its two files share: gpsbabel_numbers.cc reads the usual
// decimals and the hexadecimal numbers, gpsbabel_decimals.cc the decimals
// whose rounding needs exact arithmetic.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "readers/byte_words.h"

namespace dravnik::readers::gpsbabel {

constexpr bool isPoint(char c, bool commaIsPoint) { return c == '.' || (commaIsPoint && c == ','); }

inline constexpr std::array<double, 23> kPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline constexpr long kExponentLimit = 100000;  // far beyond where a double ends

// Reads an exponent's digits at text[at] (a sign first allowed); leaves at
// where it was when no digit follows, as strtod does.
inline long scanExponent(std::string_view text, std::size_t& at) {
  std::size_t i = at;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !isDigit(text[i])) return 0;
  long value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    value = std::min(kExponentLimit, value * 10 + (text[i] - '0'));
  }
  at = i;
  return negative ? -value : value;
}

// The decimal at the start of text (its digits, a point and an exponent), as
// strtod() rounds it however many digits it has; 0 where no digit stands
// there.
double scanDecimal(std::string_view text, bool commaIsPoint);

}  // namespace dravnik::readers::gpsbabel

// Numbers as strtod() reads them, in the C locale, where GPSBabel reads a
// coordinate with atof(): the usual short decimals here, with the
// hexadecimal numbers; the rest in gpsbabel_decimals.cc.
#include "readers/gpsbabel_numbers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "readers/gpsbabel_values.h"

namespace dravnik::readers::gpsbabel {
namespace {

constexpr int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A mantissa m × 2^binaryExponent (m nonzero), with sticky telling of nonzero
// bits below m, rounded to the nearest double, ties to even.
double roundBinary(std::uint64_t m, long binaryExponent, bool sticky) {
  const int leadingZeros = std::countl_zero(m);
  m <<= leadingZeros;
  binaryExponent -= leadingZeros;
  const long top = binaryExponent + 63;  // value in [2^top, 2^(top+1))
  if (top > 1023) return std::numeric_limits<double>::infinity();
  const long bits = top >= -1022 ? 53 : top + 1075;  // fewer below the normal range
  if (bits <= 0) {
    // Below half the least subnormal, or exactly half of it: a tie to 0.
    const bool aboveHalf = bits == 0 && (m != (std::uint64_t{1} << 63) || sticky);
    return aboveHalf ? std::numeric_limits<double>::denorm_min() : 0.0;
  }
  const auto shift = static_cast<unsigned>(64 - bits);
  std::uint64_t kept = m >> shift;
  const std::uint64_t rest = m & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
  return std::ldexp(static_cast<double>(kept), static_cast<int>(binaryExponent + shift));
}

double scanHexadecimal(std::string_view text, bool commaIsPoint) {
  std::uint64_t m = 0;
  int digits = 0;
  long binaryExponent = 0;
  bool sticky = false;
  bool any = false;
  bool inFraction = false;
  std::size_t at = 2;  // past "0x"
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (isPoint(c, commaIsPoint) && !inFraction) {
      inFraction = true;
      continue;
    }
    const int value = hexValue(c);
    if (value < 0) break;
    any = true;
    if (digits < 16) {
      m = m * 16 + static_cast<unsigned>(value);
      if (m != 0) ++digits;
      if (inFraction) binaryExponent -= 4;
    } else {
      sticky = sticky || value != 0;
      if (!inFraction) binaryExponent += 4;
    }
  }
  if (!any) return 0.0;  // "0x" without a digit: strtod reads the 0 alone
  if (at < text.size() && (text[at] == 'p' || text[at] == 'P')) {
    ++at;
    binaryExponent += scanExponent(text, at);
  }
  return m == 0 ? 0.0 : roundBinary(m, binaryExponent, sticky);
}

// The common number: at most 19 digits from the first nonzero one on, and an
// exponent that keeps it within Clinger's exact case. False where the number
// needs the full reading.
bool scanShortNumber(std::string_view text, bool commaIsPoint, double& value) {
  std::uint64_t mantissa = 0;
  int digits = 0;
  long exponent = 0;
  bool inFraction = false;
  bool any = false;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (isDigit(c)) {
      any = true;
      if (mantissa == 0 && c == '0') {
        if (inFraction) --exponent;
        continue;
      }
      if (++digits > 19) return false;
      mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      if (inFraction) --exponent;
    } else if (isPoint(c, commaIsPoint) && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!any) {
    value = 0.0;
    return true;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    exponent += scanExponent(text, at);
  }
  if (mantissa == 0) {
    value = 0.0;
    return true;
  }
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  if (mantissa > kExactLimit || exponent < -22 || exponent > 22) return false;
  const auto exact = static_cast<double>(mantissa);
  const double power = kPowersOfTen[static_cast<std::size_t>(std::abs(exponent))];
  value = exponent >= 0 ? exact * power : exact / power;
  return true;
}

}  // namespace

double scanNumber(std::string_view text, bool commaIsPoint) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return scanHexadecimal(text, commaIsPoint);
  }
  double value = 0;
  if (scanShortNumber(text, commaIsPoint, value)) return value;
  return scanDecimal(text, commaIsPoint);
}

}  // namespace dravnik::readers::gpsbabel

// Shortening of the numbers in a waypoint record. Both routines work on the
// field's bytes in place, never lengthen it, and never change the value.
// Both may read up to scan::kPadding bytes past the field's end (filter/scan.h),
// which the caller keeps readable.
#pragma once

#include <span>

namespace dravnik {

namespace trim_detail {
// The trimming proper, for a field that ends in '0' or a point.
std::span<char> trimTrailingZeros(std::span<char> field);
inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
inline bool isAsciiLetter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
}  // namespace trim_detail

// A plain decimal number (optional sign, digits, one point, digits, at least
// one digit) loses the zeros after its point, then a point left last:
// "12.500" -> "12.5", "100.0" -> "100", ".00" -> "0". Anything else, a number
// without a point ("100") among it, comes back as it is. Returns the kept prefix,
// or field itself when nothing is trimmed.
//
// Inline, as is trimCoordinate: most coordinates keep all their decimals and
// end in another digit, and the test for that costs less than a call.
inline std::span<char> trimNumber(std::span<char> field) {
  if (field.empty() || (field.back() != '0' && field.back() != '.')) return field;
  return trim_detail::trimTrailingZeros(field);
}

// A coordinate is a number, a degree byte and a hemisphere letter ("41.3450\xBAN").
// The number is trimmed and the degree byte becomes 0xB0 (Latin-1). A number
// part that is no plain decimal keeps its bytes ("41.5\xC2\xBAN" gives
// "41.5\xC2\xB0N"). Any field not in this form comes back unchanged: shorter
// than three bytes, a digit second-last (no degree byte), or a last byte that
// is no ASCII letter ("47.5", "1e5", or "47.0\xBAN" followed by a tab).
inline std::span<char> trimCoordinate(std::span<char> field) {
  if (field.size() < 3 || trim_detail::isDigit(field[field.size() - 2]) ||
      !trim_detail::isAsciiLetter(field.back())) {
    return field;
  }

  const char hemisphere = field.back();
  const std::span<char> number = trimNumber(field.first(field.size() - 2));
  field[number.size()] = static_cast<char>(0xB0);
  field[number.size() + 1] = hemisphere;
  return field.first(number.size() + 2);
}

}  // namespace dravnik

// Shortening of the numbers in a waypoint record. Both routines work on the
// field's bytes in place, never lengthen it, and never change the value.
// Both may read up to scan::kPadding bytes past the field's end (filter/scan.h),
// which the caller keeps readable.
#pragma once

#include <bit>
#include <cstddef>
#include <span>

#include "filter/scan.h"

namespace dravnik {

namespace trim_detail {

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// What the trimming needs to know of the bytes of a number.
struct NumberShape {
  std::size_t firstNonDigit = kNone;
  bool severalNonDigits = false;
  std::size_t end = 0;  // just after the last byte other than '0'; 0 when all are '0'
};

// The shape of at most 16 bytes, from one step of the scanning, which may
// look past the text's end. Masks rather than a loop over the bytes, whose
// exits depend on the digits and are hard to predict: such a loop made
// trimming a third of the time of a whole run.
inline NumberShape shapeOfShort(std::span<const char> text) {
  const auto inText = static_cast<scan::Mask16>(scan::firstBits(text.size()));
  const scan::NumberBytes bytes = scan::numberBytes(text.data());
  const scan::Mask16 nonDigits = bytes.nonDigits & inText;
  const scan::Mask16 nonZeros = ~bytes.zeros & inText;
  NumberShape shape;
  if (nonDigits != 0) shape.firstNonDigit = static_cast<std::size_t>(std::countr_zero(nonDigits));
  shape.severalNonDigits = (nonDigits & (nonDigits - 1)) != 0;
  shape.end = static_cast<std::size_t>(std::bit_width(nonZeros));
  return shape;
}

// The same for text of any length, 16 bytes at a step.
NumberShape shapeOfLong(std::span<const char> text);

// The trimming proper, for a field that ends in '0' or a point. Inline, for
// most numbers end in a zero.
inline std::span<char> trimTrailingZeros(std::span<char> field) {
  const std::size_t signLength = field[0] == '+' || field[0] == '-' ? 1 : 0;
  const std::span<char> unsignedPart = field.subspan(signLength);
  // A plain decimal number: besides the sign, one point and at least one digit.
  const NumberShape shape = unsignedPart.size() <= scan::kNarrowStep ? shapeOfShort(unsignedPart)
                                                                     : shapeOfLong(unsignedPart);
  const bool plainDecimal = shape.firstNonDigit != kNone && !shape.severalNonDigits &&
                            unsignedPart[shape.firstNonDigit] == '.' && unsignedPart.size() > 1;
  if (!plainDecimal) return field;

  // The point is no '0', so the zeros end at the point at the latest.
  const std::size_t point = signLength + shape.firstNonDigit;
  std::size_t end = signLength + shape.end;
  if (end == point + 1) end = point;  // no decimal left: the point goes too

  const bool digitBeforePoint = shape.firstNonDigit > 0;
  if (end == point && !digitBeforePoint) {
    // Only a sign or nothing is left of ".00" or "-.0": the value is zero.
    field[0] = '0';
    return field.first(1);
  }
  return field.first(end);
}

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

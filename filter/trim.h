// Shortening of the numbers in a waypoint record. The routines never lengthen
// a field and never change its value.
// They may read up to scan::kPadding bytes past the field's end (filter/scan.h),
// which the caller keeps readable.
// The routines a short number goes through are always inlined: composing a
// record has them at each number field in each of its two ways of finding
// the fields, the compiler then stops inlining them, and a call costs about
// as much as their own work.
#pragma once

#include <bit>
#include <cstddef>
#include <span>

#include "filter/core_isa.h"
#include "filter/scan.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

namespace trim_detail {

// What the trimming needs to know of the bytes of a number. A leading sign
// is not counted among its non-digits.
struct NumberShape {
  bool oneNonDigit = false;       // exactly one byte other than a digit
  std::size_t firstNonDigit = 0;  // where it is, when there is one
  std::size_t end = 0;            // just after the last byte other than '0'; 0 when all are '0'
};

inline bool isSign(char c) { return c == '+' || c == '-'; }

// The bytes of a number from one step of the scanning: its non-digits
// (without the sign, bit 0 when sign is 1) and its bytes other than '0', of
// at most 16 bytes of text, which the step may look past.
struct NumberBits {
  scan::Mask16 nonDigits = 0;
  scan::Mask16 nonZeros = 0;
};

[[gnu::always_inline]] inline NumberBits bitsOfStep(std::span<const char> text, scan::Mask16 sign) {
  const auto inText = static_cast<scan::Mask16>(scan::firstBits(text.size()));
  const scan::NumberBytes bytes = scan::numberBytes(text.data());
  // The sign, when there is one, is the first non-digit; taken out as a bit,
  // so that the step need not start after it.
  return {static_cast<scan::Mask16>((~bytes.digits & inText) ^ sign),
          static_cast<scan::Mask16>(~bytes.zeros & inText)};
}

// The shape of a number of at most 16 bytes, its sign among them, from one
// step: masks rather than a loop over the bytes, whose exits depend on the
// digits and are hard to predict (such a loop made trimming a third of the
// time of a whole run).
[[gnu::always_inline]] inline NumberShape shapeOfShort(std::span<const char> text,
                                                       scan::Mask16 sign) {
  const NumberBits bits = bitsOfStep(text, sign);
  return {bits.nonDigits != 0 && (bits.nonDigits & (bits.nonDigits - 1)) == 0,
          static_cast<std::size_t>(std::countr_zero(bits.nonDigits)),
          scan::bitWidth(bits.nonZeros)};
}

// The same for a number of any length, 16 bytes at a step.
NumberShape shapeOfLong(std::span<const char> text, scan::Mask16 sign);

// The trimming proper, from the number's shape: returns how much of the
// number is kept. A number that ends in neither '0' nor a point keeps its
// length. A value of zero (".00", "-.0") keeps one byte, for which it writes
// '0' to out, as shortenNumberInto does; it is written where the zero is
// found, so that no flag for it need be carried to the caller.
[[gnu::always_inline]] inline std::size_t keptOfShape(std::span<const char> field,
                                                      scan::Mask16 sign, const NumberShape& shape,
                                                      char* out) {
  // A plain decimal number: besides the sign, one point and at least one digit.
  const bool plainDecimal =
      shape.oneNonDigit && field[shape.firstNonDigit] == '.' && field.size() > sign + 1u;
  if (!plainDecimal) return field.size();

  // The sign and the point are no '0', so the zeros end at the point at the
  // latest.
  const std::size_t point = shape.firstNonDigit;
  std::size_t end = shape.end;
  if (end == point + 1) end = point;  // no decimal left: the point goes too

  // Only a sign or nothing is left of ".00" or "-.0": the value is zero.
  // One test for both, whether no digit came before the point and whether
  // the decimals were all zeros: each would be a branch the digits decide.
  if (end == sign) {
    out[0] = '0';
    return 1;
  }
  return end;
}

// Inline, as every short number goes through it; the rule is compiled once
// for short numbers and once for long ones, so that the short way keeps its
// values in registers.
template <scan::Mask16 kSign>
[[gnu::always_inline]] inline std::size_t keptWithSign(std::span<const char> field, char* out) {
  if (field.size() <= scan::kNarrowStep) {
    return keptOfShape(field, kSign, shapeOfShort(field, kSign), out);
  }
  return keptOfShape(field, kSign, shapeOfLong(field, kSign), out);
}

// Compiled once for numbers with a sign and once for those without, each
// knowing its sign when compiling: the usual number, without one, is spared
// the sign's bit arithmetic. The branch is mispredicted only where signed and
// unsigned numbers mix at random; in real files coordinates carry a
// hemisphere letter instead, and altitudes below sea level are rare.
[[gnu::always_inline]] inline std::size_t keptOfTrailingZeros(std::span<const char> field,
                                                              char* out) {
  return isSign(field[0]) ? keptWithSign<1>(field, out) : keptWithSign<0>(field, out);
}

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
inline bool isAsciiLetter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }

}  // namespace trim_detail

// A plain decimal number (optional sign, digits, one point, digits, at least
// one digit) loses the zeros after its point, then a point left last:
// "12.500" -> "12.5", "100.0" -> "100", ".00" -> "0". Anything else, a number
// without a point ("100") among it, is kept as it is.
//
// shortenNumberInto reads field and writes the shortened form's changed
// bytes to out, which already holds a copy of field (or is field itself);
// it returns the shortened length. The reading from field rather than from
// the copy spares the processor waiting for the copy's stores.
[[gnu::always_inline]] inline std::size_t shortenNumberInto(std::span<const char> field,
                                                            char* out) {
  if (field.empty()) return 0;
  // A short number goes through the trimming whatever its last byte: a test
  // of that byte is a branch the digits decide, and mispredicted often.
  if (field.size() > scan::kNarrowStep && field.back() != '0' && field.back() != '.') {
    return field.size();
  }
  return trim_detail::keptOfTrailingZeros(field, out);
}

// A coordinate is a number, a degree byte and a hemisphere letter ("41.3450\xBAN").
// The number is trimmed and the degree byte becomes 0xB0 (Latin-1). A number
// part that is no plain decimal keeps its bytes ("41.5\xC2\xBAN" gives
// "41.5\xC2\xB0N"). Any field not in this form is kept as it is: shorter
// than three bytes, a digit second-last (no degree byte), or a last byte that
// is no ASCII letter ("47.5", "1e5", or "47.0\xBAN" followed by a tab).
// Reads and writes as shortenNumberInto.
[[gnu::always_inline]] inline std::size_t shortenCoordinateInto(std::span<const char> field,
                                                                char* out) {
  if (field.size() < 3 || trim_detail::isDigit(field[field.size() - 2]) ||
      !trim_detail::isAsciiLetter(field.back())) {
    return field.size();
  }
  const char hemisphere = field.back();
  const std::size_t number = shortenNumberInto(field.first(field.size() - 2), out);
  out[number] = static_cast<char>(0xB0);
  out[number + 1] = hemisphere;
  return number + 2;
}

// The same in place; they return the kept prefix of field.
inline std::span<char> trimNumber(std::span<char> field) {
  return field.first(shortenNumberInto(field, field.data()));
}
inline std::span<char> trimCoordinate(std::span<char> field) {
  return field.first(shortenCoordinateInto(field, field.data()));
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

#include "filter/trim.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "filter/scan.h"

namespace dravnik {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// What the trimming needs to know of the bytes of a number.
struct NumberShape {
  std::size_t firstNonDigit = kNone;
  bool severalNonDigits = false;
  std::size_t end = 0;  // just after the last byte other than '0'; 0 when all are '0'
};

// The shape of at most 16 bytes, from one step of the scanning, which may
// look past the text's end.
NumberShape shapeOfShort(std::span<const char> text) {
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

// Steps of 16 bytes rather than a loop over the bytes, whose exits depend on
// the digits and are hard to predict: such a loop made trimming a third of
// the time of a whole run.
NumberShape shapeOf(std::span<const char> text) {
  if (text.size() <= scan::kNarrowStep) return shapeOfShort(text);
  NumberShape shape;
  for (std::size_t at = 0; at < text.size(); at += scan::kNarrowStep) {
    const NumberShape step =
        shapeOfShort(text.subspan(at, std::min(text.size() - at, scan::kNarrowStep)));
    if (step.firstNonDigit != kNone) {
      shape.severalNonDigits = shape.firstNonDigit != kNone || step.severalNonDigits;
      if (shape.firstNonDigit == kNone) shape.firstNonDigit = at + step.firstNonDigit;
    }
    if (step.end != 0) shape.end = at + step.end;
  }
  return shape;
}

}  // namespace

namespace trim_detail {

std::span<char> trimTrailingZeros(std::span<char> field) {
  const std::size_t signLength = field[0] == '+' || field[0] == '-' ? 1 : 0;
  const std::span<char> unsignedPart = field.subspan(signLength);
  // A plain decimal number: besides the sign, one point and at least one digit.
  const NumberShape shape = shapeOf(unsignedPart);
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

}  // namespace trim_detail
}  // namespace dravnik

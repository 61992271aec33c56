#include "filter/trim.h"

#include <cstddef>

#include "filter/byte_words.h"

namespace dravnik {
namespace {

using byte_words::afterLastFlagged;
using byte_words::bytesNotEqualTo;
using byte_words::kWordBytes;
using byte_words::load;
using byte_words::Word;

using trim_detail::isDigit;

// Start of the run of digits that ends at end.
std::size_t startOfDigits(std::span<const char> text, std::size_t end) {
  while (end > 0 && isDigit(text[end - 1])) --end;
  return end;
}

// Where the run of '0' characters that text ends with begins. A word at a
// time: coordinates often end in a long run of zeros.
std::size_t startOfTrailingZeros(std::span<const char> text) {
  std::size_t end = text.size();
  for (; end >= kWordBytes; end -= kWordBytes) {
    const Word others = bytesNotEqualTo(load(text.data() + end - kWordBytes), '0');
    if (others != 0) return end - afterLastFlagged(others);
  }
  while (end > 0 && text[end - 1] == '0') --end;
  return end;
}

}  // namespace

namespace trim_detail {

// Reads the field backwards once: the trailing zeros, the other decimals, the
// point, the integer digits, an optional sign, and nothing else.
std::span<char> trimTrailingZeros(std::span<char> field) {
  std::size_t end = startOfTrailingZeros(field);
  const std::size_t point = startOfDigits(field, end);
  if (point == 0 || field[point - 1] != '.') return field;  // no point after the digits
  const std::size_t integerStart = startOfDigits(field, point - 1);
  const bool onlySignBefore =
      integerStart == 0 || (integerStart == 1 && (field[0] == '+' || field[0] == '-'));
  const bool hasDigit = integerStart + 1 < field.size();  // more than the point
  if (!onlySignBefore || !hasDigit) return field;

  const std::size_t pointAt = point - 1;
  if (end == point) end = pointAt;  // no decimal left: the point goes too
  if (end == pointAt && integerStart == pointAt) {
    // Only a sign or nothing is left of ".00" or "-.0": the value is zero.
    field[0] = '0';
    return field.first(1);
  }
  return field.first(end);
}

}  // namespace trim_detail
}  // namespace dravnik

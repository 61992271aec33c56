#include "filter/trim.h"

#include <algorithm>
#include <cstddef>

namespace dravnik {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Position of the decimal point, or -1 when field is not a plain decimal
// number with a point.
std::ptrdiff_t pointOfPlainDecimal(std::span<const char> field) {
  std::size_t i = 0;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  std::ptrdiff_t point = -1;
  bool sawDigit = false;
  for (; i < field.size(); ++i) {
    if (isDigit(field[i])) {
      sawDigit = true;
    } else if (field[i] == '.' && point < 0) {
      point = static_cast<std::ptrdiff_t>(i);
    } else {
      return -1;
    }
  }
  return sawDigit ? point : -1;
}

}  // namespace

std::span<char> trimNumber(std::span<char> field) {
  const std::ptrdiff_t point = pointOfPlainDecimal(field);
  if (point < 0) return field;

  std::size_t end = field.size();
  while (end > static_cast<std::size_t>(point) + 1 && field[end - 1] == '0') --end;
  if (end == static_cast<std::size_t>(point) + 1) --end;  // the point itself

  const bool keptADigit = std::ranges::any_of(field.first(end), isDigit);
  if (!keptADigit) {
    // Only a sign or nothing is left of ".00" or "-.0": the value is zero.
    field[0] = '0';
    return field.first(1);
  }
  return field.first(end);
}

std::span<char> trimCoordinate(std::span<char> field) {
  if (field.size() < 3 || isDigit(field[field.size() - 2])) return field;

  const char hemisphere = field.back();
  const std::span<char> number = trimNumber(field.first(field.size() - 2));
  field[number.size()] = static_cast<char>(0xB0);
  field[number.size() + 1] = hemisphere;
  return field.first(number.size() + 2);
}

}  // namespace dravnik

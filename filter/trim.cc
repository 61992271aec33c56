#include "filter/trim.h"

#include <cstddef>

namespace dravnik {
namespace {

constexpr std::size_t kNoPoint = static_cast<std::size_t>(-1);

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Position of the decimal point when field is a plain decimal number with a
// point (an optional sign, digits and one point, at least one digit);
// kNoPoint otherwise.
std::size_t pointOfPlainDecimal(std::span<const char> field) {
  const std::size_t signLength = !field.empty() && (field[0] == '+' || field[0] == '-') ? 1 : 0;
  std::size_t point = kNoPoint;
  for (std::size_t i = signLength; i < field.size(); ++i) {
    if (isDigit(field[i])) continue;
    if (field[i] != '.' || point != kNoPoint) return kNoPoint;
    point = i;
  }
  // Every byte but the sign and the point is a digit.
  const bool hasDigit = field.size() > signLength + 1;
  return hasDigit ? point : kNoPoint;
}

}  // namespace

std::span<char> trimNumber(std::span<char> field) {
  const std::size_t point = pointOfPlainDecimal(field);
  if (point == kNoPoint) return field;

  std::size_t end = field.size();
  while (end > point + 1 && field[end - 1] == '0') --end;
  if (end == point + 1) end = point;  // no decimal left: the point goes too

  const bool digitBeforePoint = point > 0 && isDigit(field[point - 1]);
  if (end == point && !digitBeforePoint) {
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

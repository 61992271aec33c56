// The trimming rules restated plainly, a byte at a time and on strings, as an
// expectation for tests that must not borrow it from the code under test
// (which looks at eight or more bytes at a time).
#pragma once

#include <string>

namespace dravnik::testing {

// A plain decimal number (optional sign, digits, one point, digits, at least
// one digit) without its trailing zeros and a point left last; a number left
// without digits is "0". Anything else as it is.
inline std::string referenceTrimNumber(const std::string& field) {
  const std::size_t signLength = field.starts_with('+') || field.starts_with('-') ? 1 : 0;
  std::size_t point = std::string::npos;
  std::size_t digits = 0;
  for (std::size_t i = signLength; i < field.size(); ++i) {
    if (field[i] >= '0' && field[i] <= '9') {
      ++digits;
    } else if (field[i] == '.' && point == std::string::npos) {
      point = i;
    } else {
      return field;
    }
  }
  if (point == std::string::npos || digits == 0) return field;
  std::size_t end = field.size();
  while (end > point + 1 && field[end - 1] == '0') --end;
  if (end == point + 1) end = point;
  const std::string kept = field.substr(0, end);
  return kept.find_first_of("0123456789") == std::string::npos ? "0" : kept;
}

// A number, a degree byte and an ASCII letter: the number trimmed, then 0xB0
// and the letter. Any other field as it is.
inline std::string referenceTrimCoordinate(const std::string& field) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const std::size_t n = field.size();
  if (n < 3 || isDigit(field[n - 2]) || !isLetter(field[n - 1])) return field;
  return referenceTrimNumber(field.substr(0, n - 2)) + '\xB0' + field[n - 1];
}

}  // namespace dravnik::testing

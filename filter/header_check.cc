/*
 * Decides whether a header record permits rewriting. Both checks cut out the record's first field
 * with firstField; the datum check compares it as text, while the unit check passes it through
 * readUnsigned32 and so accepts any spelling that reads as 1.
 */
#include "filter/header_check.h"

#include <limits>

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace {

bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string_view firstField(std::string_view record) {
  if (record.size() <= 2) return {};
  std::string_view rest = record.substr(2);
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  rest.remove_prefix(start);
  // With no further space, find gives npos and substr takes the whole rest, a line end included.
  return rest.substr(0, rest.find(' '));
}

std::uint32_t readUnsigned32(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
    // Before each step magnitude is at most kMax, so ten times it plus 9 fits easily in 64 bits.
    if (magnitude > kMax) {
      overflow = true;
      magnitude = kMax;  // keeps the arithmetic in range; the digits go on
    }
  }
  // As strtoul: an out-of-range value is the maximum, whatever its sign.
  if (overflow) return static_cast<std::uint32_t>(kMax);
  const auto value = static_cast<std::uint32_t>(magnitude);
  // "-4294967295" gives 0 - 4294967295, which wraps to 1.
  return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

bool datumIsWgs(std::string_view record) { return firstField(record) == "WGS"; }

bool unitIsDegrees(std::string_view record) {
  const std::string_view field = firstField(record);
  return !field.empty() && readUnsigned32(field) == 1;
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

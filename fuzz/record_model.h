// The waypoint record and its values stated plainly, for the fuzz targets to
// check the code against without borrowing the code's own rules: how a
// record splits into fields, and when two spellings of a number or a
// coordinate hold the same value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravnik::fuzz {

enum Position : std::size_t {
  kName,
  kSecond,
  kLatitude,
  kLongitude,
  kDate,
  kTime,
  kAltitude,
  kFieldCount
};

// A waypoint record split the plain way: seven fields and the description.
struct SplitRecord {
  std::vector<std::string> fields;
  std::optional<std::string> description;  // absent when field 7 ends the line
};

// Absent when the record holds fewer than seven fields.
inline std::optional<SplitRecord> splitRecord(std::string_view line) {
  SplitRecord record;
  std::string_view rest = line.substr(2);
  while (record.fields.size() < kFieldCount) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const std::size_t space = rest.find(' ');
    record.fields.emplace_back(rest.substr(0, space));
    if (space == std::string_view::npos) {
      if (record.fields.size() < kFieldCount) return std::nullopt;
      return record;
    }
    rest.remove_prefix(space + 1);
  }
  record.description = std::string(rest);
  return record;
}

// The value of a plain decimal number with a point (optional sign, digits,
// one point, digits, at least one digit) written the one canonical way:
// no leading zeros before the point, no trailing zeros after it, no point
// without digits after it, no sign on zero. Absent for anything else.
inline std::optional<std::string> canonicalDecimal(std::string_view text) {
  std::string sign;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    if (text[0] == '-') sign = "-";
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return std::nullopt;
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = text.substr(point + 1);
  const auto allDigits = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!allDigits(whole) || !allDigits(fraction) || whole.size() + fraction.size() == 0) {
    return std::nullopt;
  }
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (whole.empty() && fraction.empty()) return "0";
  std::string canonical = sign + (whole.empty() ? "0" : std::string(whole));
  if (!fraction.empty()) canonical += "." + std::string(fraction);
  return canonical;
}

// after is before or a shorter spelling of the same plain decimal number,
// which may have lost its point ("100.0" -> "100"). Anything that is no plain
// decimal must come back byte for byte.
inline bool numberKeepsValue(std::string_view before, std::string_view after) {
  const std::optional<std::string> value = canonicalDecimal(before);
  if (!value) return after == before;
  const std::string withPoint =
      std::string(after) + (after.find('.') == std::string_view::npos ? "." : "");
  return canonicalDecimal(withPoint) == value;
}

// A coordinate in its own form: a number, one degree byte, an ASCII letter.
inline bool isCoordinateForm(std::string_view field) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const std::size_t n = field.size();
  return n >= 3 && !isDigit(field[n - 2]) && isLetter(field[n - 1]);
}

// after is what trimming may make of the coordinate before: in its own form
// the same number value, the degree byte 0xB0 and the same hemisphere letter;
// any other field byte for byte.
inline bool coordinateKeepsValue(std::string_view before, std::string_view after) {
  if (!isCoordinateForm(before)) return after == before;
  const std::size_t n = before.size();
  const std::size_t m = after.size();
  return m >= 3 && after[m - 1] == before[n - 1] && after[m - 2] == '\xB0' &&
         numberKeepsValue(before.substr(0, n - 2), after.substr(0, m - 2));
}

}  // namespace dravnik::fuzz

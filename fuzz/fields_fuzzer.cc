// The record-level routines on arbitrary fields and lines: number trimming,
// coordinate trimming, waypoint rewriting and the unit record's number.
// Every routine gets its input in a buffer of exactly its size and the padding
// its scanning may look at, so that the address sanitizer sees any step past it.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filter/header_check.h"
#include "filter/trim.h"
#include "filter/waypoint.h"
#include "fuzz/fuzz_support.h"
#include "tests/padded_text.h"

namespace dravnik::fuzz {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view view(std::span<const char> bytes) { return {bytes.data(), bytes.size()}; }

// The value of a plain decimal number with a point (optional sign, digits,
// one point, digits, at least one digit) written the one canonical way:
// no leading zeros before the point, no trailing zeros after it, no point
// without digits after it, no sign on zero. Absent for anything else.
std::optional<std::string> canonicalDecimal(std::string_view text) {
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

// The canonical form of a kept number, which may have lost its point.
std::string canonicalKept(std::string_view kept) {
  const std::optional<std::string> value = canonicalDecimal(
      kept.find('.') == std::string_view::npos ? std::string(kept) + "." : std::string(kept));
  check(value.has_value(), "a trimmed number is still a plain decimal number");
  return *value;
}

std::string trimmedNumber(std::string_view field) {
  testing::PaddedText bytes(field);
  const std::span<char> kept = trimNumber(bytes.text());
  check(kept.data() == bytes.text().data() && kept.size() <= field.size(), "trimmed in place");
  return std::string(view(kept));
}

void checkTrimNumber(std::string_view field) {
  const std::string kept = trimmedNumber(field);
  const std::optional<std::string> value = canonicalDecimal(field);
  if (!value) {
    check(kept == field, "only plain decimal numbers with a point are trimmed");
    return;
  }
  check(!kept.empty(), "a number keeps a digit");
  check(canonicalKept(kept) == *value, "trimming keeps the value");
  const bool hasPoint = kept.find('.') != std::string::npos;
  check(kept.back() != '.' && !(hasPoint && kept.back() == '0'), "nothing left to trim");
  check(trimmedNumber(kept) == kept, "trimming twice changes nothing more");
}

void checkTrimCoordinate(std::string_view field) {
  testing::PaddedText bytes(field);
  const std::span<char> kept = trimCoordinate(bytes.text());
  check(kept.data() == bytes.text().data() && kept.size() <= field.size(), "trimmed in place");
  if (field.size() < 3 || isDigit(field[field.size() - 2])) {
    check(view(kept) == field, "no degree byte: left alone");
    return;
  }
  const std::string_view result = view(kept);
  check(result.ends_with(std::string("\xB0") + field.back()), "ends in 0xB0 and its hemisphere");
  check(result.substr(0, result.size() - 2) == trimmedNumber(field.substr(0, field.size() - 2)),
        "the number is trimmed as a number");
}

// The record layout, stated here again so that the check does not borrow it
// from the code under test.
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

std::optional<SplitRecord> splitRecord(std::string_view line) {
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

std::string expectedComposition(SplitRecord record, const RunOptions& options) {
  auto& f = record.fields;
  if (options.trimNumbers) {
    for (const std::size_t coordinate : {kLatitude, kLongitude}) {
      testing::PaddedText bytes(f[coordinate]);
      f[coordinate] = std::string(view(trimCoordinate(bytes.text())));
    }
    f[kAltitude] = trimmedNumber(f[kAltitude]);
  }
  if (options.replaceDate) f[kDate] = "D";
  if (options.replaceTime) f[kTime] = "T";
  std::string composed = "W ";
  for (const std::string& field : f) composed += " " + field;
  if (options.dropComment) return composed + "\n";
  if (record.description) return composed + " " + *record.description;
  return composed;
}

std::string rewritten(std::string_view line, const RunOptions& options) {
  testing::PaddedText bytes(line);
  std::vector<char> composed(composedCapacity(line.size()));
  std::string result(rewriteWaypointRecord(bytes.text(), options, composed));
  check(result.size() <= line.size() + 2, "at most two characters longer");
  return result;
}

void checkRewrite(std::string_view rest, const RunOptions& options) {
  const std::string line = "W " + std::string(rest);
  const std::string result = rewritten(line, options);
  const std::optional<SplitRecord> record = splitRecord(line);
  check(result == (record ? expectedComposition(*record, options) : line), "composed as split");
}

// From any bytes, a record with canonical spacing: two spaces after the
// letter, single spaces between the fields, a line end only at its end.
std::string canonicalRecord(std::string_view rest) {
  std::string line = "W  ";
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i] == '\n' && i + 1 < rest.size() ? '_' : rest[i];
    const bool spaceAfterSpace = c == ' ' && (line.back() == ' ');
    if (!spaceAfterSpace) line.push_back(c);
  }
  return line;
}

void checkCanonicalRecordUnchanged(std::string_view rest) {
  const std::string line = canonicalRecord(rest);
  check(rewritten(line, RunOptions{}) == line, "canonical record unchanged without options");
}

// What C's strtoul gives where unsigned long has 32 bits, from the 64-bit
// strtoull of this platform.
std::uint32_t strtoul32(std::string_view text) {
  const std::string terminated(text);
  errno = 0;
  const unsigned long long value = std::strtoull(terminated.c_str(), nullptr, 10);
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (errno == ERANGE) return kMax;
  const std::size_t sign = terminated.find_first_not_of(" \t\n\v\f\r");
  const bool negative = sign != std::string::npos && terminated[sign] == '-';
  const unsigned long long magnitude = negative ? 0ull - value : value;
  if (magnitude > kMax) return kMax;
  return negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(magnitude))
                  : static_cast<std::uint32_t>(magnitude);
}

void checkUnitNumber(std::string_view text) {
  check(readUnsigned32(text) == strtoul32(text), "reads numbers as strtoul");
}

}  // namespace

void checkOneInput(FuzzInput& input) {
  const std::uint8_t choice = input.takeByte();
  const RunOptions options = optionsFromBits(choice >> 3);
  switch (choice % 8) {
    case 0:
    case 1:
      checkTrimNumber(input.rest());
      break;
    case 2:
    case 3:
      checkTrimCoordinate(input.rest());
      break;
    case 4:
    case 5:
      checkRewrite(input.rest(), options);
      break;
    case 6:
      checkCanonicalRecordUnchanged(input.rest());
      break;
    default:
      checkUnitNumber(input.rest());
      break;
  }
}

}  // namespace dravnik::fuzz

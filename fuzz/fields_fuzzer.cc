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
#include "fuzz/record_model.h"
#include "tests/padded_text.h"

namespace dravnik::fuzz {
namespace {

std::string_view view(std::span<const char> bytes) { return {bytes.data(), bytes.size()}; }

// Trims a padded copy of the field and returns the kept bytes as a string of their own, so the
// result outlives the buffer. The kept span has to start where the buffer does: trimming may
// shorten the field or overwrite its first bytes, as when ".00" becomes "0", but may not move it.
std::string trimmedNumber(std::string_view field) {
  testing::PaddedText bytes(field);
  const std::span<char> kept = trimNumber(bytes.text());
  check(kept.data() == bytes.text().data() && kept.size() <= field.size(), "trimmed in place");
  return std::string(view(kept));
}

void checkTrimNumber(std::string_view field) {
  const std::string kept = trimmedNumber(field);
  check(numberKeepsValue(field, kept), "a plain decimal keeps its value; anything else its bytes");
  // A field that came back unchanged may well end in '0' or '.', as "1.50e3\n", "100" or "." do,
  // so the checks below hold just for fields that were shortened.
  if (kept == field) return;
  check(!kept.empty(), "a number keeps a digit");
  // Zeros at the end count as left over just where a point remains: "100.0" becomes "100", whose
  // zeros carry value, while "12.50" must not stop at "12.50" or "12.".
  const bool hasPoint = kept.find('.') != std::string::npos;
  check(kept.back() != '.' && !(hasPoint && kept.back() == '0'), "nothing left to trim");
  check(trimmedNumber(kept) == kept, "trimming twice changes nothing more");
}

void checkTrimCoordinate(std::string_view field) {
  testing::PaddedText bytes(field);
  const std::span<char> kept = trimCoordinate(bytes.text());
  check(kept.data() == bytes.text().data() && kept.size() <= field.size(), "trimmed in place");
  check(coordinateKeepsValue(field, view(kept)),
        "a coordinate keeps its value and its letter; any other field its bytes");
  if (isCoordinateForm(field)) {
    // The last two bytes are the degree byte and the hemisphere letter. Without them
    // "41.345321\xB0N" leaves "41.345321", which the number trimming must find finished.
    const std::string_view number = view(kept).substr(0, kept.size() - 2);
    check(trimmedNumber(number) == number, "nothing left to trim");
  }
}

// Builds the expected line field by field, on a copy of the split record. It calls the trimming
// routines themselves, so a comparison with it tests the composing; whether the trimming is right
// is left to the two checks above.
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
  // Each field brings its own space, so this one makes two after the letter.
  std::string composed = "W ";
  for (const std::string& field : f) composed += " " + field;
  // The line end is added even where the altitude already carries one: "12.50\n" as seventh field
  // gives "12.50\n\n".
  if (options.dropComment) return composed + "\n";
  if (record.description) return composed + " " + *record.description;
  return composed;
}

std::string rewritten(std::string_view line, const RunOptions& options) {
  testing::PaddedText bytes(line);
  std::vector<char> composed(composedCapacity(line.size()));
  // Copied into a string because the view points into one of the two local buffers.
  std::string result(rewriteWaypointRecord(bytes.text(), options, composed));
  // The bound is reached by "W a b c d e f g" with the description dropped: 15 characters become
  // 17, one space and one line end more.
  check(result.size() <= line.size() + 2, "at most two characters longer");
  return result;
}

void checkRewrite(std::string_view rest, const RunOptions& options) {
  const std::string line = "W " + std::string(rest);
  const std::string result = rewritten(line, options);
  const std::optional<SplitRecord> record = splitRecord(line);
  // A line that does not split into a record must come back byte for byte.
  check(result == (record ? expectedComposition(*record, options) : line), "composed as split");
}

// From any bytes, a record with canonical spacing: two spaces after the
// letter, single spaces between the fields, a line end only at its end.
std::string canonicalRecord(std::string_view rest) {
  std::string line = "W  ";
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i] == '\n' && i + 1 < rest.size() ? '_' : rest[i];
    // The line starts out ending in a space, so leading spaces of the input go too: "  a  b\nc\n"
    // becomes "W  a b_c\n".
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
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would be
  // taken for this call's.
  errno = 0;
  const unsigned long long value = std::strtoull(terminated.c_str(), nullptr, 10);
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (errno == ERANGE) return kMax;
  const std::size_t sign = terminated.find_first_not_of(" \t\n\v\f\r");
  const bool negative = sign != std::string::npos && terminated[sign] == '-';
  // strtoull negates after reading: "-5" gives 2^64 - 5, and subtracting that from zero brings
  // back 5. The range test needs this magnitude, or every small negative number would seem too
  // large. The negation is then repeated in 32 bits, giving 4294967291.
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
  // The low three bits choose the check and the upper five the options, which matter to the
  // rewriting check alone: 44 selects case 4 with option bits 5.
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

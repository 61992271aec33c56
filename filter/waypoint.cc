#include "filter/waypoint.h"

#include <array>
#include <cassert>
#include <cstring>

#include "filter/trim.h"

namespace dravnik {
namespace {

constexpr std::size_t kFieldCount = 7;
constexpr std::size_t kLatitude = 2;
constexpr std::size_t kLongitude = 3;
constexpr std::size_t kDate = 4;
constexpr std::size_t kTime = 5;
constexpr std::size_t kAltitude = 6;

struct WaypointFields {
  std::array<std::span<char>, kFieldCount> fields;
  // Everything after the space that ends the altitude, line end included.
  // Absent when the altitude runs to the end of the line.
  std::span<char> description;
  bool hasDescription = false;
};

// Only the space separates: a tab, or the line end, belongs to its field.
bool splitFields(std::span<char> line, WaypointFields& out) {
  char* p = line.data() + 2;  // after "W "
  char* const end = line.data() + line.size();
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    while (p < end && *p == ' ') ++p;
    if (p == end) return false;
    char* space = static_cast<char*>(std::memchr(p, ' ', static_cast<std::size_t>(end - p)));
    char* const fieldEnd = space != nullptr ? space : end;
    out.fields[i] = {p, fieldEnd};
    p = space != nullptr ? space + 1 : end;
    if (space == nullptr && i + 1 < kFieldCount) return false;
    out.hasDescription = space != nullptr;
  }
  out.description = {p, end};
  return true;
}

// Appends bytes at out and returns the new end. The caller's buffer has room
// for the composed line (composedCapacity), so no check is made per piece.
char* append(char* out, std::span<const char> bytes) {
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

}  // namespace

std::string_view rewriteWaypointRecord(std::span<char> line, const RunOptions& options,
                                       std::span<char> composed) {
  WaypointFields record;
  if (!splitFields(line, record)) return {line.data(), line.size()};

  auto& f = record.fields;
  if (options.trimNumbers) {
    f[kLatitude] = trimCoordinate(f[kLatitude]);
    f[kLongitude] = trimCoordinate(f[kLongitude]);
    f[kAltitude] = trimNumber(f[kAltitude]);
  }

  char* const begin = composed.data();
  char* out = begin;
  *out++ = 'W';
  *out++ = ' ';
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    *out++ = ' ';
    if (i == kDate && options.replaceDate) {
      *out++ = 'D';
    } else if (i == kTime && options.replaceTime) {
      *out++ = 'T';
    } else {
      out = append(out, f[i]);
    }
  }
  if (options.dropComment) {
    *out++ = '\n';
  } else if (record.hasDescription) {
    *out++ = ' ';
    out = append(out, record.description);
  }
  assert(out <= begin + composed.size());
  return {begin, static_cast<std::size_t>(out - begin)};
}

}  // namespace dravnik

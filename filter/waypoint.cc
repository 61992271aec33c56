#include "filter/waypoint.h"

#include <array>
#include <cassert>
#include <cstring>

#include "filter/trim.h"

namespace dravnik {
namespace {

using namespace std::string_view_literals;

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

class Composer {
 public:
  explicit Composer(std::span<char> buffer) : buffer_(buffer) {}
  void put(std::string_view bytes) {
    assert(used_ + bytes.size() <= buffer_.size());
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void put(std::span<const char> bytes) { put(std::string_view(bytes.data(), bytes.size())); }
  std::string_view composed() const { return {buffer_.data(), used_}; }

 private:
  std::span<char> buffer_;
  std::size_t used_ = 0;
};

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

  Composer out(composed);
  out.put("W  "sv);
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (i > 0) out.put(" "sv);
    if (i == kDate && options.replaceDate) {
      out.put("D"sv);
    } else if (i == kTime && options.replaceTime) {
      out.put("T"sv);
    } else {
      out.put(f[i]);
    }
  }
  if (options.dropComment) {
    out.put("\n"sv);
  } else if (record.hasDescription) {
    out.put(" "sv);
    out.put(record.description);
  }
  return out.composed();
}

}  // namespace dravnik

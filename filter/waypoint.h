// Shortened form of one waypoint record ("W" and a space, then the fields
// name, second field, latitude, longitude, date, time, altitude and an
// optional description).
//
// Three steps: the record is split into its fields (where the scanning finds
// the spaces), the fields are shortened in place as the options ask (the
// field table in waypoint.cc), and the composed line is written out.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#include "filter/filter.h"
#include "filter/scan.h"

namespace dravnik {

inline constexpr std::size_t kWaypointFields = 7;

struct WaypointRecord {
  std::array<std::span<char>, kWaypointFields> fields;
  // The space that ends field 7 and the description after it, up to and
  // including the line end; empty when field 7 runs to the end of the line.
  std::string_view rest;
};

// Splits line, which begins with "W" and a space, into its seven fields and
// the rest; false when it holds fewer than seven fields. scan::kPadding
// readable bytes must follow line.
bool splitWaypointRecord(std::span<char> line, WaypointRecord& record);

// Shortens the fields in place, as the options ask. The fields' bytes must
// be followed by scan::kPadding readable bytes, as those of a split line are.
void shortenFields(WaypointRecord& record, const RunOptions& options);

// Hands the composed line to out, which has put(char) and put(std::string_view):
// "W", two spaces, the seven fields one space apart, then the rest or a line
// end in its place. Texts handed to put(std::string_view) lie in the source
// line, with scan::kPadding readable bytes after them.
template <typename Out>
void composeWaypointRecord(const WaypointRecord& record, const RunOptions& options, Out& out) {
  out.put('W');
  out.put(' ');
  for (const std::span<char> field : record.fields) {
    out.put(' ');
    out.put(std::string_view(field.data(), field.size()));
  }
  if (options.dropComment) {
    out.put('\n');
  } else {
    out.put(record.rest);
  }
}

// The composed line is at most two characters longer than its source: "W"
// is always followed by two spaces, and "-c" may append a line end where the
// altitude ran to the end of the source line. Composing it writes in steps of
// 16 bytes and needs scan::kPadding more room.
constexpr std::size_t composedCapacity(std::size_t lineLength) {
  return lineLength + 2 + scan::kPadding;
}

// Writes a composed line into a block that has composedCapacity() room for it.
class BlockWriter {
 public:
  explicit BlockWriter(char* out) : out_(out) {}
  void put(char c) { *out_++ = c; }
  void put(std::string_view text) {
    if (text.size() <= scan::kPadding) {
      scan::copyShort(text.data(), text.size(), out_);
    } else {
      std::memcpy(out_, text.data(), text.size());
    }
    out_ += text.size();
  }
  char* end() const { return out_; }

 private:
  char* out_;
};

// line: the record in its in-memory form, ending in '\n' when it had a line
// end, followed by scan::kPadding readable bytes. Its bytes may be changed.
// composed must hold composedCapacity(line.size()) characters. Returns the
// composed line, a view of composed, or line itself unchanged when it holds
// fewer than seven fields.
std::string_view rewriteWaypointRecord(std::span<char> line, const RunOptions& options,
                                       std::span<char> composed);

}  // namespace dravnik

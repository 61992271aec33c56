// Shortened form of one waypoint record ("W" and a space, then the fields
// name, second field, latitude, longitude, date, time, altitude and an
// optional description).
//
// The fields are found where the scanning finds the spaces, shortened in
// place as the field table in waypoint.cc says, and written out one by one.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "filter/filter.h"
#include "filter/scan.h"

namespace dravnik {

inline constexpr std::size_t kWaypointFields = 7;

// The composed line is at most two characters longer than its source: "W"
// is always followed by two spaces, and "-c" may append a line end where the
// altitude ran to the end of the source line. Composing it writes in steps of
// 16 bytes and needs scan::kPadding more room.
constexpr std::size_t composedCapacity(std::size_t lineLength) {
  return lineLength + 2 + scan::kPadding;
}

inline constexpr std::size_t kNotComposed = static_cast<std::size_t>(-1);

// In every call below, line is a waypoint record ("W" and a space first) in
// its in-memory form, ending in '\n' when it had a line end, followed by
// scan::kPadding readable bytes. Its bytes may be changed: the fields are
// shortened in place.

// Composes the shortened line into composed, which holds
// composedCapacity(line.size()) characters; returns its length, or
// kNotComposed when line holds fewer than seven fields.
std::size_t composeWaypointRecord(std::span<char> line, const RunOptions& options,
                                  std::span<char> composed);

// Takes a composed line too long for a block, in parts.
class ComposedLineSink {
 public:
  virtual ~ComposedLineSink() = default;
  virtual void put(char c) = 0;
  virtual void put(std::string_view text) = 0;
};

// The same, handed to out in parts; false when line holds fewer than seven
// fields, after a part of it may have gone to out: ask holdsSevenFields or
// fieldsEndWithin first.
bool composeWaypointRecord(std::span<char> line, const RunOptions& options, ComposedLineSink& out);

bool holdsSevenFields(std::span<char> line);

// Whether the seven fields of the record whose first bytes are start, and
// the space after the seventh, lie in start: then start settles the composed
// line but for its description.
bool fieldsEndWithin(std::span<char> start);

// line: the record in its in-memory form, ending in '\n' when it had a line
// end, followed by scan::kPadding readable bytes. Its bytes may be changed.
// composed must hold composedCapacity(line.size()) characters. Returns the
// composed line, a view of composed, or line itself unchanged when it holds
// fewer than seven fields.
std::string_view rewriteWaypointRecord(std::span<char> line, const RunOptions& options,
                                       std::span<char> composed);

}  // namespace dravnik

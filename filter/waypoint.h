// Shortened form of one waypoint record ("W" and a space, then the fields
// name, second field, latitude, longitude, date, time, altitude and an
// optional description).
//
// The fields are found where the scanning finds the spaces (record_fields.h),
// shortened as the field table (field_rules.h) says, and written out one by
// one. A record too long for that goes in pieces (waypoint_pieces.h).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "filter/core_isa.h"
#include "filter/filter.h"
#include "filter/record_fields.h"
#include "filter/scan.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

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

// Whether the options leave every field and the description as they are:
// then a record whose spacing is the composed one comes out as it went in,
// and may be copied rather than composed.
bool keepsWholeRecords(const RunOptions& options);

// Whether the record's spacing is the composed one: "W", two spaces, then
// seven fields one space apart. A quick test of a few bit operations, false
// for records longer than kQuickTestLength.
bool spacingIsComposed(std::span<const char> line);

// line: the record in its in-memory form, ending in '\n' when it had a line
// end, followed by scan::kPadding readable bytes. Its bytes may be changed.
// composed must hold composedCapacity(line.size()) characters. Returns the
// composed line, a view of composed, or line itself unchanged when it holds
// fewer than seven fields.
std::string_view rewriteWaypointRecord(std::span<char> line, const RunOptions& options,
                                       std::span<char> composed);

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

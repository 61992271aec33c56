// Shortened form of one waypoint record ("W" and a space, then the fields
// name, second field, latitude, longitude, date, time, altitude and an
// optional description).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "filter/filter.h"

namespace dravnik {

// The composed line is at most two characters longer than its source: "W"
// is always followed by two spaces, and "-c" may append a line end where the
// altitude ran to the end of the source line.
constexpr std::size_t composedCapacity(std::size_t lineLength) { return lineLength + 2; }

// line: the record in its in-memory form, ending in '\n' when it had a line
// end. Its bytes may be changed. composed must hold
// composedCapacity(line.size()) characters. Returns the composed line, a view
// of composed, or line itself unchanged when it holds fewer than seven fields.
std::string_view rewriteWaypointRecord(std::span<char> line, const RunOptions& options,
                                       std::span<char> composed);

}  // namespace dravnik

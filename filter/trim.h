// Shortening of the numbers in a waypoint record. Both routines work on the
// field's bytes in place, never lengthen it, and never change the value.
#pragma once

#include <span>

namespace dravnik {

// A plain decimal number (optional sign, digits, one point, digits, at least
// one digit) loses the zeros after its point, then a point left last:
// "12.500" -> "12.5", "100.0" -> "100", ".00" -> "0". Anything else, a number
// without a point ("100") among it, comes back as it is. Returns the kept prefix,
// or field itself when nothing is trimmed.
std::span<char> trimNumber(std::span<char> field);

// A coordinate is a number, a degree byte and a hemisphere letter ("41.3450\xBAN").
// The number is trimmed and the degree byte becomes 0xB0 (Latin-1).
// A field shorter than three bytes, or whose second-last byte is a digit (so
// there is no degree byte to drop), comes back unchanged.
std::span<char> trimCoordinate(std::span<char> field);

}  // namespace dravnik

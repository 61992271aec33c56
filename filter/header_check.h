// Checks of the datum ("G") and unit ("U") records. Only WGS coordinates in
// degrees (unit 1) are rewritten; any other header switches rewriting off.
#pragma once

#include <cstdint>
#include <string_view>

#include "filter/core_isa.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

// The text from the record's third character on, leading spaces skipped, up
// to the next space or the end of the line. A tab or the line end belongs to
// the field. Empty when the record holds only spaces after its letter.
std::string_view firstField(std::string_view record);

// Reads text the way C's strtoul reads a 32-bit unsigned long: leading white
// space, an optional sign, decimal digits up to the first other character.
// No digits give 0; a value above 4294967295 gives 4294967295; a minus sign
// negates modulo 2^32.
std::uint32_t readUnsigned32(std::string_view text);

// The datum record's first field is exactly "WGS".
bool datumIsWgs(std::string_view record);

// The unit record's first field reads as the number 1.
bool unitIsDegrees(std::string_view record);

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

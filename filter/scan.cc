/*
 * Defines the byte copies that the SSE2 and AVX2 forms load as operands of their comparisons; the
 * portable form uses none of them.
 */
#include "filter/scan.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace scan {

#if defined(DRAVNIK_SCAN_SSE2)
namespace {

constexpr ByteCopies copiesOf(char byte) {
  ByteCopies copies{};
  for (char& copy : copies.bytes) copy = byte;
  return copies;
}

}  // namespace

const ByteCopies kLineFeedCopies = copiesOf('\n');
const ByteCopies kSpaceCopies = copiesOf(' ');
const ByteCopies kZeroCopies = copiesOf('0');
// Adding this turns '0' to '9' into 0x80 to 0x89, as signed bytes -128 to -119, just below the
// limit 0x8A.
const ByteCopies kDigitShiftCopies = copiesOf(static_cast<char>(0x80 - '0'));
const ByteCopies kDigitLimitCopies = copiesOf(static_cast<char>(0x80 + 10));
#endif

}  // namespace scan
}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

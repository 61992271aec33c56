/*
 * Finds the shape of a number longer than one 16-byte step, gathering the masks that bitsOfStep
 * gives for each step into the one NumberShape that keptOfShape reads.
 */
#include "filter/trim.h"

#include <algorithm>

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace trim_detail {

NumberShape shapeOfLong(std::span<const char> text, scan::Mask16 sign) {
  NumberShape shape;
  std::size_t nonDigits = 0;
  for (std::size_t at = 0; at < text.size(); at += scan::kNarrowStep) {
    const NumberBits bits =
        bitsOfStep(text.subspan(at, std::min(text.size() - at, scan::kNarrowStep)),
                   at == 0 ? sign : scan::Mask16{0});
    if (bits.nonDigits != 0 && nonDigits == 0) {
      shape.firstNonDigit = at + static_cast<std::size_t>(std::countr_zero(bits.nonDigits));
    }
    nonDigits += static_cast<std::size_t>(std::popcount(bits.nonDigits));
    // Later steps overwrite end: "100000000000000.5000" gives 16 in the first step, for the point,
    // then 17 for the 5.
    if (bits.nonZeros != 0) {
      shape.end = at + scan::bitWidth(bits.nonZeros);
    }
  }
  shape.oneNonDigit = nonDigits == 1;
  return shape;
}

}  // namespace trim_detail
}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

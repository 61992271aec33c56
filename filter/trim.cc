#include "filter/trim.h"

#include <algorithm>

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace trim_detail {

NumberShape shapeOfLong(std::span<const char> text) {
  NumberShape shape;
  for (std::size_t at = 0; at < text.size(); at += scan::kNarrowStep) {
    const NumberShape step =
        shapeOfShort(text.subspan(at, std::min(text.size() - at, scan::kNarrowStep)));
    if (step.firstNonDigit != kNone) {
      shape.severalNonDigits = shape.firstNonDigit != kNone || step.severalNonDigits;
      if (shape.firstNonDigit == kNone) shape.firstNonDigit = at + step.firstNonDigit;
    }
    if (step.end != 0) shape.end = at + step.end;
  }
  return shape;
}

}  // namespace trim_detail
}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

// The rules of LK8000's reading (readers/lk8000.cc), by name: indices into
// its row of rules.
#pragma once

#include <cstddef>

#include "readers/readers.h"

namespace dravnik::readers::lk8000 {

// In the order in which LK8000 checks them.
enum RuleIndex : std::size_t {
  kHeaderPassedOver,
  kOtherFormat,
  kUnitRecord,
  kLineLength,
  kNameStart,
  kAfterName,
  kLatitudeDegree,
  kLatitudeLength,
  kLatitudeHemisphere,
  kSpaceAfterLatitude,
  kLongitudeDegree,
  kLongitudeLength,
  kLongitudeHemisphere,
  kSpaceAfterLongitude,
  kAfterDate,
  kTime,
  kAfterTime,
  kAltitude,
  kRoomFromAltitude,
  kDescription,
  kAltitudeLength,
  kDescriptionLength,
  kLatitudeRange,
  kLongitudeRange,
  kAltitudeNumber,
  kTakeoffName,
  kRuleCount
};

inline constexpr std::size_t kNoRule = Drop::kNone;

}  // namespace dravnik::readers::lk8000

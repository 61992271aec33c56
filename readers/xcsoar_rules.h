// The rules of XCSoar's reading (readers/xcsoar.cc), by name: indices into
// its row of rules.
#pragma once

#include <cstddef>

namespace dravnik::readers {

enum XcsoarRule : std::size_t {
  kXcsoarHeader,
  kXcsoarNameEnd,
  kXcsoarLocationMarker,
  kXcsoarLatitudeNumber,
  kXcsoarLatitudeHemisphere,
  kXcsoarLongitudeNumber,
  kXcsoarLongitudeHemisphere,
  kXcsoarUtmZone,
  kXcsoarUtmEasting,
  kXcsoarUtmNorthing,
  kXcsoarDateAndTime,
  kXcsoarLocationNumber,
  kXcsoarUtf8AfterBom,
  kXcsoarLatin1Field,
  kXcsoarLineLength,
  kXcsoarRuleCount
};

}  // namespace dravnik::readers

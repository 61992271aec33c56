// The rules of GPSBabel's reading (readers/gpsbabel.cc), by their index in
// its rules table.
#pragma once

#include <cstddef>

namespace dravnik::readers::gpsbabel {

enum RuleIndex : std::size_t {
  kCompressed,        // a file that starts as gzip does
  kUtf16,             // UTF-16 that GPSBabel cannot decode
  kStopped,           // a Ctrl-Z (or, in UTF-16, a null) where a line begins
  kReadAsUtf16,       // a waypoint record in a file read as UTF-16
  kDatum,             // a G record with a datum GPSBabel does not know
  kUtm,               // "U  0"
  kCoordinateSystem,  // a U record that starts neither with 1 nor 0
  kSymbolFirst,       // a w record before any W or T record
  kRoutePoint,        // a W record after an R record
  kEmptyRecord,       // "W" with nothing after it on its line
  kLatitude,          // a latitude GPSBabel cannot fold into ±90°
  kLongitude,         // a longitude GPSBabel cannot fold into ±180°
  kRuleCount
};

}  // namespace dravnik::readers::gpsbabel

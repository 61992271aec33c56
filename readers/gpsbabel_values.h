// The values GPSBabel reads from a CompeGPS waypoint record where they decide
// whether it keeps the record: its numbers as C's atof() makes them, its
// coordinates as its human_to_dec() reads them, and its datums.
#pragma once

#include <string_view>

namespace dravnik::readers::gpsbabel {

// What C's strtod() makes of the number at the start of text, in the C
// locale: the longest prefix of decimal or, after "0x", hexadecimal digits
// with a point and an exponent that strtod takes, correctly rounded; 0 where
// no number stands there. With commaIsPoint a comma stands for the point.
double scanNumber(std::string_view text, bool commaIsPoint);

enum class Axis { latitude, longitude };

// GPSBabel's reading of one coordinate field of a waypoint record
// ("47.2614500000ºN", "N 47 15.687", "-11,5"), in degrees on the file's
// datum: 0 where the field names no value for the axis.
double readCoordinate(std::string_view field, Axis axis);

// The end of the coordinate field that starts at at (the next space, or
// end) where its coordinate is of the usual kind that GPSBabel keeps on WGS
// 84, seen without reading its number ("47.2614500000ºN", "11.39E", "5.1");
// nullptr where only readCoordinate() can tell.
const char* endOfPlainCoordinate(const char* at, const char* end, Axis axis);

inline constexpr int kWgs84 = 118;  // the index of "WGS 84" in GPSBabel's datums

// The index of the datum that GPSBabel knows by the name given, compared as Qt
// compares strings without regard to case (UTF-8); -1 where it knows none.
int lookUpDatum(std::string_view name);

struct Position {
  double latitude;
  double longitude;
};
// The position, on the datum of the index given, moved to WGS 84 as GPSBabel
// moves it (Molodensky's formulas, as its floating point does them).
Position toWgs84(Position position, int datum);

}  // namespace dravnik::readers::gpsbabel

// GPSBabel's datums, ellipsoids and datum aliases, as its tables have them
// (GPSBabel/gpsbabel@da7ae596 jeeps/gpsdatum.h), in their order: a datum's
// index is its place in kDatums. The values are GPSBabel's, misprints
// included (the inverse flattening of GRS67 and GRS75 is their semi-minor
// axis), since the conversion of a position follows them.
#pragma once

#include <array>
#include <string_view>

namespace dravnik::readers::gpsbabel {

// Supplies the constants with which a named datum's position is moved to WGS 84. A lookup folds
// the name's case, searches kDatumAliases and then kDatums, and yields an index into kDatums, or
// -1 when neither table has the name. The conversion takes that index, follows the row's ellipsoid
// number into kEllipsoids, and combines the ellipsoid's shape with the row's three shifts. The
// tables are tied together by bare positions, so a row's place is part of its meaning. Neither
// step checks an index against a table's size, so -1 must be handled before the conversion.
struct Ellipsoid {
  // In metres. toWgs84() subtracts it from the WGS 84 axis: Clarke 1880 gives 6378137 -
  // 6378249.145 = -112.145, a correction that is added to the latitude shift.
  double semiMajorAxis;
  // Stored as 1/f, so the conversion divides by it and it must not be zero. The eccentricity
  // squared follows as 2f - f²: 298.26 gives f of about 0.0033528 and about 0.0066943.
  double inverseFlattening;
};

// One datum as a shape plus a translation of its centre. Rotation and scale have no place here,
// because toWgs84() applies only the three shifts and the differences in axis and flattening.
struct Datum {
  // Must be ASCII, since the lookup rejects any name that does not fold to ASCII. Its case is
  // free, but spaces and punctuation count: "WGS 84" matches here, while "WGS84" is found only
  // through an alias. A name longer than 34 characters needs a larger kLongestDatumName in
  // gpsbabel_datums.cc, or it can never match.
  std::string_view name;
  // From 0 to 27; it is cast to an unsigned index without a check.
  int ellipsoid;  // index into kEllipsoids
  // Metres to add to the datum's geocentric x to reach WGS 84, as are dy and dz on their axes. On
  // the equator at 90° east, Adindan's -166 moves a point by 166 / 6378249 radians, about 0.0015°
  // to the east.
  double dx;
  // Acts on longitude alone at longitude 0, and on latitude too elsewhere off the equator.
  double dy;
  // Enters the latitude only, weighted by the cosine of the latitude. For WGS 72 at latitude 0 and
  // longitude 0, 5 m over a meridian radius of about 6335437 m gives about 0.000045° to the north.
  double dz;
};

// A second spelling that leads to an existing row, so several aliases may share one datum:
// "NAD83", "NAD 83" and "NAD-83" all give 77.
struct DatumAlias {
  std::string_view name;
  // Returned by lookUpDatum() as it stands, so it must lie from 0 to 125. A wrong number still
  // compiles and silently selects another datum's shifts.
  int datum;  // index into kDatums
};

// Datum rows refer to these by position, counted from 0: 17 is International 1924 and 26 is WGS84.
// Inserting or reordering rows would give datums another shape, so a new one belongs at the end,
// with the size raised to match. A size larger than the number of rows compiles, but leaves zeroed
// entries whose inverse flattening cannot be divided by.
inline constexpr std::array<Ellipsoid, 28> kEllipsoids = {{
    {6377563.396, 299.3249646},    // Airy 1830
    {6377340.189, 299.3249646},    // Airy 1830 Modified
    {6378160.000, 298.25},         // Australian National
    {6377483.865, 299.1528128},    // Bessel 1841 (Namibia)
    {6377397.155, 299.1528128},    // Bessel 1841
    {6378206.400, 294.9786982},    // Clarke 1866
    {6378249.145, 293.465},        // Clarke 1880
    {6377276.345, 300.8017},       // Everest (India 1830)
    {6377298.556, 300.8017},       // Everest (Sabah Sarawak)
    {6377301.243, 300.8017},       // Everest (India 1956)
    {6377295.664, 300.8017},       // Everest (Malaysia 1969)
    {6377304.063, 300.8017},       // Everest (Malay & Sing)
    {6377309.613, 300.8017},       // Everest (Pakistan)
    {6378155.000, 298.3},          // Modified Fischer 1960
    {6378200.000, 298.3},          // Helmert 1906
    {6378270.000, 297.0},          // Hough 1960
    {6378160.000, 298.247},        // Indonesian 1974
    {6378388.000, 297.0},          // International 1924
    {6378245.000, 298.3},          // Krassovsky 1940
    {6378160.000, 6356774.516},    // GRS67
    {6378140.000, 6356755.288},    // GRS75
    {6378137.000, 298.257222101},  // GRS80
    {6378160.000, 298.25},         // S. American 1969
    {6378165.000, 298.3},          // WGS60
    {6378145.000, 298.25},         // WGS66
    {6378135.000, 298.26},         // WGS72
    {6378137.000, 298.257223563},  // WGS84
    {6378300.789, 293.466},        // Clarke 1880 (Benoit)
}};

// Counted from 0, so "Adindan" is 0 and "WGS 84" is 118. Add rows at the end: an insertion would
// shift the numbers that kDatumAliases holds. The size must equal the number of rows, since a
// spare entry would have an empty name, which an empty lookup would then match instead of giving
// -1. Equal shifts do not make datums equal: "North America 83" has none, yet its GRS80 flattening
// differs slightly from that of WGS 84, so its latitudes still move by a tiny amount.
inline constexpr std::array<Datum, 126> kDatums = {{
    {"Adindan", 6, -166, -15, 204},
    {"AFG", 18, -43, -163, 45},
    {"Ain-El-Abd", 17, -150, -251, -2},
    {"Alaska-NAD27", 5, -5, 135, 172},
    {"Alaska-Canada", 6, -9, 151, 185},
    {"Anna-1-Astro", 2, -491, -22, 435},
    {"ARC 1950 Mean", 6, -143, -90, -294},
    {"ARC 1960 Mean", 6, -160, -8, -300},
    {"Asc Island 58", 17, -207, 107, 52},
    {"Astro B4", 17, 114, -116, -333},
    {"Astro Beacon E", 17, 145, 75, -272},
    {"Astro pos 71/4", 17, -320, 550, -494},
    {"Astro stn 52", 17, 124, -234, -25},
    {"Australia Geo 1984", 2, -134, -48, 149},
    {"Bahamas NAD27", 6, -4, 154, 178},
    {"Bellevue IGN", 17, -127, -769, 472},
    {"Bermuda 1957", 6, -73, 213, 296},
    {"Bukit Rimpah", 4, -384, 664, -48},
    {"Camp_Area_Astro", 17, -104, -129, 239},
    {"Campo_Inchauspe", 17, -148, 136, 90},
    {"Canada_Mean(NAD27)", 5, -10, 158, 187},
    {"Canal_Zone_(NAD27)", 5, 0, 125, 201},
    {"Canton_Island_1966", 17, 298, -304, -375},
    {"Cape", 6, -136, -108, -292},
    {"Cape_Canaveral_mean", 5, -2, 150, 181},
    {"Carribean NAD27", 5, -7, 152, 178},
    {"Carthage", 6, -263, 6, 431},
    {"Cent America NAD27", 5, 0, 125, 194},
    {"Chatham 1971", 17, 175, -38, 113},
    {"Chua Astro", 17, -134, 229, -29},
    {"Corrego Alegre", 17, -206, 172, -6},
    {"Cuba NAD27", 5, -9, 152, 178},
    {"Cyprus", 17, -104, -101, -140},
    {"Djakarta(Batavia)", 4, -377, 681, -50},
    {"DOS 1968", 17, 230, -199, -752},
    {"Easter lsland 1967", 17, 211, 147, 111},
    {"Egypt", 17, -130, -117, -151},
    {"European 1950", 17, -87, -96, -120},
    {"European 1950 mean", 17, -87, -98, -121},
    {"European 1979 mean", 17, -86, -98, -119},
    {"Finnish Nautical", 17, -78, -231, -97},
    {"Gandajika Base", 17, -133, -321, 50},
    {"Geodetic Datum 49", 17, 84, -22, 209},
    {"Ghana", 26, 0, 0, 0},
    {"Greenland NAD27", 5, 11, 114, 195},
    {"Guam 1963", 5, -100, -248, 259},
    {"Gunung Segara", 4, -403, 684, 41},
    {"Gunung Serindung 1962", 26, 0, 0, 0},
    {"GUX1 Astro", 17, 252, -209, -751},
    {"Herat North", 17, -333, -222, 114},
    {"Hjorsey 1955", 17, -73, 46, 86},
    {"Hong Kong 1963", 17, -156, -271, -189},
    {"Hu-Tzu-Shan", 17, -634, -549, -201},
    {"Indian", 9, 289, 734, 257},
    {"Iran", 17, -117, -132, -164},
    {"Ireland 1965", 1, 506, -122, 611},
    {"ISTS 073 Astro 69", 17, 208, -435, -229},
    {"Johnston Island 61", 17, 191, -77, -204},
    {"Kandawala", 7, -97, 787, 86},
    {"Kerguelen Island", 17, 145, -187, 103},
    {"Kertau 48", 11, -11, 851, 5},
    {"L.C. 5 Astro", 5, 42, 124, 147},
    {"La Reunion", 17, 94, -948, -1262},
    {"Liberia 1964", 6, -90, 40, 88},
    {"Luzon", 5, -133, -77, -51},
    {"Mahe 1971", 6, 41, -220, -134},
    {"Marco Astro", 17, -289, -124, 60},
    {"Masirah Is. Nahrwan", 6, -247, -148, 369},
    {"Massawa", 4, 639, 405, 60},
    {"Merchich", 6, 31, 146, 47},
    {"Mexico NAD27", 5, -12, 130, 190},
    {"Midway Astro 61", 17, 912, -58, 1227},
    {"Mindanao", 5, -133, -79, -72},
    {"Minna", 6, -92, -93, 122},
    {"Montjong Lowe", 26, 0, 0, 0},
    {"Nahrwan", 6, -231, -196, 482},
    {"Naparima BWI", 17, -2, 374, 172},
    {"North America 83", 21, 0, 0, 0},
    {"N. America 1927 mean", 5, -8, 160, 176},
    {"Observatorio 1966", 17, -425, -169, 81},
    {"Old Egyptian", 14, -130, 110, -13},
    {"Old Hawaiian_mean", 5, 89, -279, -183},
    {"Old Hawaiian Kauai", 5, 45, -290, -172},
    {"Old Hawaiian Maui", 5, 65, -290, -190},
    {"Old Hawaiian Oahu", 5, 56, -284, -181},
    {"Oman", 6, -346, -1, 224},
    {"OSGB36", 0, 375, -111, 431},
    {"Pico De Las Nieves", 17, -307, -92, 127},
    {"Pitcairn Astro 67", 17, 185, 165, 42},
    {"S. Am. 1956 mean(P)", 17, -288, 175, -376},
    {"S. Chilean 1963 (P)", 17, 16, 196, 93},
    {"Puerto Rico", 5, 11, 72, -101},
    {"Pulkovo 1942", 18, 28, -130, -95},
    {"Qornoq", 17, 164, 138, -189},
    {"Quatar National", 17, -128, -283, 22},
    {"Rome 1940", 17, -225, -65, 9},
    {"S-42(Pulkovo1942)", 18, 28, -121, -77},
    {"S.E.Asia_(Indian)", 7, 173, 750, 264},
    {"SAD-69/Brazil", 22, -60, -2, -41},
    {"Santa Braz", 17, -203, 141, 53},
    {"Santo (DOS)", 17, 170, 42, 84},
    {"Sapper Hill 43", 17, -355, 16, 74},
    {"Schwarzeck", 3, 616, 97, -251},
    {"Sicily", 17, -97, -88, -135},
    {"Sierra Leone 1960", 26, 0, 0, 0},
    {"S. Am. 1969 mean", 22, -57, 1, -41},
    {"South Asia", 13, 7, -10, -26},
    {"Southeast Base", 17, -499, -249, 314},
    {"Southwest Base", 17, -104, 167, -38},
    {"Tananarive Obs 25", 17, -189, -242, -91},
    {"Thai/Viet (Indian)", 7, 214, 836, 303},
    {"Timbalai 1948", 7, -689, 691, -45},
    {"Tokyo mean", 4, -128, 481, 664},
    {"Tristan Astro 1968", 17, -632, 438, -609},
    {"United Arab Emirates", 6, -249, -156, 381},
    {"Viti Levu 1916", 6, 51, 391, -36},
    {"Wake Eniwetok 60", 15, 101, 52, -39},
    {"WGS 72", 25, 0, 0, 5},
    {"WGS 84", 26, 0, 0, 0},
    {"Yacare", 17, -155, 171, 37},
    {"Zanderij", 17, -265, 120, -358},
    {"Sweden", 4, 424.3, -80.5, 613.1},
    {"GDA 94", 21, 0, 0, 0},
    {"CH-1903", 4, 674, 15, 405},
    {"Palestine 1923", 27, -235, -85, 264},
    {"ITM (Israeli New)", 21, -48, 55, -52},
}};

// GPSBabel looks a name up here before it looks in kDatums.
inline constexpr std::array<DatumAlias, 30> kDatumAliases = {{
    {"Australian GDA94", 122},
    {"Australian Geocentric 1994 (GDA94)", 122},
    {"GDA94", 122},
    {"GDA-94", 122},
    {"CH1903", 123},
    {"CH 1903", 123},
    {"European 1950 (Spain and Portugal)", 38},
    {"Geodetic Datum 1949", 42},
    {"NAD27 Alaska", 3},
    {"NAD27 Bahamas", 14},
    {"NAD27 Canada", 4},
    {"NAD27 Canal Zone", 21},
    {"NAD27 Caribbean", 25},
    {"NAD27 Central", 27},
    {"NAD27 CONUS", 78},
    {"NAD27 Cuba", 31},
    {"NAD27 Greenland", 44},
    {"NAD27 Mexico", 70},
    {"NAD83", 77},
    {"NAD 83", 77},
    {"NAD-83", 77},
    {"OSGB 36", 86},
    {"OSGB-36", 86},
    {"Wake-Eniwetok 1960", 116},
    {"WGS72", 117},
    {"WGS-72", 117},
    {"WGS84", 118},
    {"WGS-84", 118},
    {"Israeli", 124},
    {"D_Israel_new", 125},
}};

}  // namespace dravnik::readers::gpsbabel

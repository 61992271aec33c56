// Shortcuts for the lines that make up nearly every file, tried before the
// full record walk (gpsbabel_records.cc) where a line shows at a glance what
// GPSBabel does with it:
//   - a waypoint record on WGS 84 whose latitude and longitude are short
//     plain decimals ("W  NAME A 47.26145ºN 11.394917ºE ..."): it loads;
//   - a record that changes nothing (a "w" symbol record after a waypoint,
//     or one that GPSBabel passes over): nothing happens.
// Both hold only for a line that is one record to GPSBabel: no byte below
// the space in it but a CR at its end. Every other line, and every line
// they are unsure of, takes the full walk; the shortcuts only spare it
// where its answer is known.
#pragma once

#include <cstddef>

namespace dravnik::readers::gpsbabel::usual {

// The shortest line the shortcuts take: the words of a waypoint record's
// name and the first of its latitude can be read unchecked.
inline constexpr std::size_t kShortestLine = 32;

// Whether GPSBabel loads the line p[0, size), a waypoint record ("W" and a
// space) of at least kShortestLine bytes, with the datum WGS 84 and no route
// begun: false where it cannot tell. True for the usual line alone: "W", two
// spaces, a name of up to 15 bytes or none, a column of one byte, then a
// latitude of one or two digits and a longitude of one to three, each
// perhaps with a point and decimals, then bytes that are no digit, point,
// comma or letter N S E W, and at most one such letter last; no byte below
// the space in the line but a CR at its end.
bool loadsPlainly(const char* p, std::size_t size);

// Whether the line p[0, size), of at least kShortestLine bytes, is one
// record that changes nothing, read as bytes once the first character is
// read: no byte below the space in it but a CR at its end, and its first
// byte one that no record GPSBabel acts on starts with ("w" is one only
// before the first waypoint or track point, haveWaypoint false).
bool changesNothing(const char* p, std::size_t size, bool haveWaypoint);

}  // namespace dravnik::readers::gpsbabel::usual

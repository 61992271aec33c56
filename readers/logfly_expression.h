// The waypoint expression of Logfly's readCompe, and its test of a
// waypoint's coordinates.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "readers/logfly_units.h"

namespace dravnik::readers::logfly {

// The waypoint expression of readCompe:
//   W\s{2}([a-zA-Z0-9_\s]{2,})\s{1}A\s(\d+\.\d*)\W([N|S])\s(\d+\.\d*)\W([E|W])
//   \s\d{1,2}-\w{3}-\d{2,4}\s\d{2}:\d{2}:\d{2}\s(\d+\.?\d*)\s(.*)
//
// The name's class holds neither '.' nor any unit the rest needs before the
// latitude's point, so a match from a given W is fixed: the name runs to the
// last "\sA\s" before the first unit outside the class, which must be the
// latitude's point, and every later part is a run that can end one way only.
// Of the W's that begin a match, JavaScript takes the first; they all share
// the latitude and longitude of the run they stand in.

// The parts, in the order the expression checks them.
enum class Part : std::uint8_t { nameAndA, latitude, longitude, date, time, altitude, none };

struct Coordinates {
  std::span<const char> latitudeWhole;
  std::span<const char> latitudeFraction;
  std::span<const char> longitudeWhole;
  std::span<const char> longitudeFraction;
};

// What follows the latitude's point; units stand on the unit after it.
inline Part matchAfterLatitudePoint(Units& units, Coordinates& coordinates) {
  coordinates.latitudeFraction = units.digits();
  if (!units.takeIf(isNonWord) || !units.take('N', '|', 'S')) return Part::latitude;
  if (!units.takeIf(isJsSpace)) return Part::longitude;
  coordinates.longitudeWhole = units.digits();
  if (coordinates.longitudeWhole.empty() || !units.take('.')) return Part::longitude;
  coordinates.longitudeFraction = units.digits();
  if (!units.takeIf(isNonWord) || !units.take('E', '|', 'W')) return Part::longitude;

  if (!units.takeIf(isJsSpace)) return Part::date;
  const std::size_t day = units.digits().size();
  if (day < 1 || day > 2 || !units.take('-')) return Part::date;
  if (!units.takeIf(isWord) || !units.takeIf(isWord) || !units.takeIf(isWord)) return Part::date;
  if (!units.take('-')) return Part::date;
  const std::size_t year = units.digits().size();
  if (year < 2 || year > 4 || !units.takeIf(isJsSpace)) return Part::date;

  for (int field = 0; field < 3; ++field) {
    if (!units.takeIf(isDigit) || !units.takeIf(isDigit)) return Part::time;
    if (field < 2 ? !units.take(':') : !units.takeIf(isJsSpace)) return Part::time;
  }

  if (units.digits().empty()) return Part::altitude;
  if (units.take('.')) units.digits();
  if (!units.takeIf(isJsSpace)) return Part::altitude;
  return Part::none;  // (.*) takes whatever is left
}

// Where the latest units put the search within one run of the name's class.
struct RunState {
  bool hasStart = false;  // a "W\s\s" in this run: the first one
  std::uint64_t start = 0;
  bool inDigits = false;  // the last unit was a digit
  std::uint64_t digitsUnit = 0;
  std::size_t digitsByte = 0;
  bool markerBefore = false;  // "\sA\s" just before those digits
};

struct Search {
  bool matched = false;
  Coordinates coordinates;
};

// The first match of the expression in the bytes, and its coordinates.
inline Search searchRecord(std::span<const char> bytes) {
  const void* const firstW = std::memchr(bytes.data(), 'W', bytes.size());
  if (firstW == nullptr) return {};
  Units units(bytes, static_cast<std::size_t>(static_cast<const char*>(firstW) - bytes.data()));
  std::array<std::uint8_t, 3> before = {kEnd, kEnd, kEnd};  // the last three units, latest first
  RunState run;
  for (std::uint64_t index = 0; units.unit() != kEnd; ++index) {
    const std::uint8_t unit = units.unit();
    if (inNameClass(unit)) {
      if (!run.hasStart && isJsSpace(unit) && isJsSpace(before[0]) && before[1] == 'W') {
        run.hasStart = true;
        run.start = index - 2;
      }
      if (!isDigit(unit)) {
        run.inDigits = false;
      } else if (!run.inDigits) {
        run.inDigits = true;
        run.digitsUnit = index;
        run.digitsByte = units.byte();
        run.markerBefore = isJsSpace(before[0]) && before[1] == 'A' && isJsSpace(before[2]);
      }
    } else {
      // A name of at least two units lies between "W\s\s" and "\sA\s".
      if (unit == '.' && run.inDigits && run.markerBefore && run.hasStart &&
          run.start + 8 <= run.digitsUnit) {
        Units rest = units;
        Search found;
        found.coordinates.latitudeWhole =
            bytes.subspan(run.digitsByte, units.byte() - run.digitsByte);
        rest.advance();
        if (matchAfterLatitudePoint(rest, found.coordinates) == Part::none) {
          found.matched = true;
          return found;
        }
      }
      run = RunState{};
    }
    before = {unit, before[0], before[1]};
    units.advance();
  }
  return {};
}

// Where a match from the line's first unit fails: the part a pilot is told
// of, for a waypoint record the expression finds nowhere.
inline Part failingPart(std::span<const char> bytes) {
  Units units(bytes, 0);
  if (!units.take('W') || !units.takeIf(isJsSpace) || !units.takeIf(isJsSpace)) {
    return Part::nameAndA;
  }
  std::array<std::uint8_t, 3> before = {' ', ' ', 'W'};
  RunState run;
  std::uint64_t index = 3;
  for (; inNameClass(units.unit()); ++index) {
    const std::uint8_t unit = units.unit();
    if (!isDigit(unit)) {
      run.inDigits = false;
    } else if (!run.inDigits) {
      run.inDigits = true;
      run.digitsUnit = index;
      run.markerBefore = isJsSpace(before[0]) && before[1] == 'A' && isJsSpace(before[2]);
    }
    before = {unit, before[0], before[1]};
    units.advance();
  }
  if (run.inDigits && run.markerBefore && run.digitsUnit >= 8) {
    if (!units.take('.')) return Part::latitude;
    Coordinates ignored;
    return matchAfterLatitudePoint(units, ignored);
  }
  if (isJsSpace(before[0]) && before[1] == 'A' && isJsSpace(before[2]) && index >= 8) {
    return Part::latitude;
  }
  return Part::nameAndA;
}

// A waypoint is kept where its latitude and longitude, rounded to five
// decimals, are not 0: parseFloat(digits).toFixed(5) is "0.00000" exactly when the double is
// below 5e-6, that is when the decimal is at most the midpoint of the two
// doubles around 5e-6 (at the midpoint itself, the even one is the lower).
inline constexpr std::string_view kFiveMillionthsMidpoint =
    "00000499999999999999998549879594300637819515031878836452960968017578125";

inline bool roundsToZero(std::span<const char> whole, std::span<const char> fraction) {
  if (std::any_of(whole.begin(), whole.end(), [](char digit) { return digit != '0'; })) {
    return false;
  }
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    const char bound = i < kFiveMillionthsMidpoint.size() ? kFiveMillionthsMidpoint[i] : '0';
    if (fraction[i] != bound) return fraction[i] < bound;
  }
  return true;
}

}  // namespace dravnik::readers::logfly

// Which record a line is: a letter, then a space. The letter names the
// record; a line of one letter, or whose letter is followed by anything else,
// is no record and is copied as it stands.
#pragma once

#include <string_view>

#include "filter/core_isa.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

inline constexpr char kDatumRecord = 'G';
inline constexpr char kUnitRecord = 'U';
inline constexpr char kWaypointRecord = 'W';
inline constexpr char kSymbolRecord = 'w';

// Whether line is a record; its first byte is then the letter.
inline bool isRecord(std::string_view line) { return line.size() >= 2 && line[1] == ' '; }

// The letter first: most lines are records, of one letter or another.
inline bool isRecordOf(std::string_view line, char letter) {
  return line.size() >= 2 && line[0] == letter && line[1] == ' ';
}

// The same for a line of which start is the first byte and which holds at
// least two bytes, its line end among them.
inline bool startsRecord(const char* start, char letter) {
  return isRecordOf(std::string_view(start, 2), letter);
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

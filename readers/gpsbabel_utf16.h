// The state of GPSBabel's reading of a file it takes as UTF-16 (one whose
// first character is a byte order mark): the line so far, decoded to UTF-8
// as GPSBabel holds it.
#pragma once

#include <cstdint>
#include <vector>

#include "readers/gpsbabel_lines.h"
#include "readers/program_reading.h"

namespace dravnik::readers::gpsbabel {

struct Utf16Text {
  enum class Waiting : std::uint8_t { nothing, lineFeed, lowSurrogate };

  explicit Utf16Text(bool bigEndian) : bigEndian(bigEndian) { text.reserve(Line::kHeldBytes); }

  // Appends the character's UTF-8 bytes, as many as the room for the line
  // holds.
  void append(char32_t code);

  void clearLine() {
    text.clear();
    length = 0;
    cut = false;
    open = false;
  }

  bool bigEndian;
  int firstByte = -1;  // of a unit whose second byte is still to come
  Waiting waiting = Waiting::nothing;
  char16_t highSurrogate = 0;
  std::vector<char> text;  // the line so far, its first Line::kHeldBytes
  std::uint64_t length = 0;
  bool cut = false;   // more than text holds, or bytes unseen
  bool open = false;  // a unit of the line has been read
  HeldLine start;     // where the line began
  HeldLine last;      // the file line last read
  // A waypoint record ("W " at a file line's start) not yet known to have
  // loaded: it has, where a waypoint's line began in that file line.
  HeldLine record;
  bool recordPending = false;
};

}  // namespace dravnik::readers::gpsbabel

// The usual waypoint record, decided in one pass over its bytes, eight at a
// time: "W", a name, "A", two coordinates that begin with a digit and end in
// a hemisphere letter, date, time, and an ASCII rest (readers/xcsoar.cc).
// Where the pass answers yes, XCSoar loads the waypoint and its converter
// takes both fields unchanged; anything else goes to the full reading, which
// alone knows every other form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "readers/byte_words.h"
#include "readers/padded_text.h"

namespace dravnik::readers::xcsoar {

// Longer lines than kLongest go to the full reading. strtod() cannot reach
// infinity on a run of digits and points this short.
class UsualRecord : private PaddedLine<256> {
 public:
  using PaddedLine::kLongest;

  // Whether XCSoar loads the waypoint of line, where the line is of the usual
  // form: the name and everything after the time ASCII, no NUL, coordinates
  // as afterCoordinate() reads them. False where the full reading must
  // decide.
  // line: the line's bytes, with or without the CR before its LF: a CR can
  // only lie in the rest, where it changes nothing.
  bool loads(std::span<const char> line) {
    if (line.size() > kLongest || line.empty() || line[0] != 'W') return false;
    // A copy followed by zero bytes: every run below ends at the first of
    // them, and no word read reaches past them.
    copy(line);
    return loadsCopy(line.size());
  }

 private:
  static constexpr std::uint64_t kSpaces = kOnes * ' ';
  static constexpr std::size_t kNot = static_cast<std::size_t>(-1);
  // " A ", the first byte lowest.
  static constexpr std::uint64_t kSpacedMarker = 0x204120U;

  bool loadsCopy(std::size_t size) const {
    // The first byte after the spaces that follow "W", read off the first
    // word where they are few.
    const std::uint64_t others = (wordAt(0) ^ kSpaces) >> 8;
    const std::size_t nameStart = others != 0 ? 1 + firstFlagged(others) : spacesEnd(1);
    const std::size_t nameEnd = runEnd<fieldEndBytes>(nameStart);
    if (nameEnd == nameStart || byteAt(nameEnd) != ' ') return false;
    // " A " and a byte that is no space, the usual way, or spaces around "A".
    const std::uint64_t marked = wordAt(nameEnd);
    std::size_t latitude = nameEnd + 3;
    if ((marked & 0xFFFFFFU) != kSpacedMarker || byteOf(marked, 3) == ' ') {
      const std::size_t marker = spacesEnd(nameEnd);
      if (byteAt(marker) != 'A') return false;
      latitude = spacesEnd(marker + 1);
    }
    const std::size_t longitude = afterCoordinate(latitude);
    if (longitude == kNot) return false;
    const std::size_t date = afterCoordinate(longitude);
    if (date == kNot) return false;
    // Date and time each end at a space: two spaces from the date on. There
    // and in the rest, where the altitude and the description lie, every
    // byte is ASCII, none NUL.
    const std::uint64_t first = wordAt(date);
    const std::uint64_t spaces = spaceBytes(first);
    if (unplainBytes(first) == 0 && (spaces & (spaces - 1)) != 0) {
      return runEnd<unplainBytes>(date + 8) == size;
    }
    return runEnd<unplainBytes>(date) == size && twoSpacesFrom(date, size);
  }

  // The first byte from index that is no space: the XOR leaves a space zero
  // and any other byte, the zero bytes after the line too, not.
  std::size_t spacesEnd(std::size_t index) const {
    for (;; index += 8) {
      const std::uint64_t others = wordAt(index) ^ kSpaces;
      if (others != 0) return index + firstFlagged(others);
    }
  }

  // The field after the space at index: right after it, the usual way, or
  // after more spaces.
  std::size_t fieldAfter(std::size_t space) const {
    return byteAt(space + 1) != ' ' ? space + 1 : spacesEnd(space + 1);
  }

  // Each mask below flags the bytes of a word that end a run, a zero byte
  // among them: a run ends at the line's end too. Only its lowest flag is
  // sure (byte_words.h), and runEnd() looks at no other.

  // NUL (it would end the C string) or above 0x7F (the converter may mind
  // it).
  static std::uint64_t unplainBytes(std::uint64_t word) { return bytesBelowOrNonAscii(word, 1); }

  // A space, a control byte or one above 0x7F: what ends a field of the
  // usual record.
  static std::uint64_t fieldEndBytes(std::uint64_t word) {
    return bytesBelowOrNonAscii(word, 0x21);
  }

  // What ends the run of a coordinate: a space, a control byte, a letter or
  // anything else from '@' to 0x7F; not a byte above 0x7F. strtod() takes
  // none of them before an exponent. The letters' test sees seven bits, so
  // that no carry leaves a byte.
  static std::uint64_t coordinateEndBytes(std::uint64_t word) {
    return ((word - kOnes * 0x21) | ((word & kLowBits) + kOnes * 0x40)) & ~word & kHighBits;
  }

  static constexpr std::array<bool, 256> kHemisphere = [] {
    std::array<bool, 256> letters{};
    for (const char letter : {'N', 'n', 'E', 'e', 'S', 's', 'W', 'w'}) {
      letters[static_cast<unsigned char>(letter)] = true;
    }
    return letters;
  }();

  // Spaces, every one of them flagged.
  static std::uint64_t spaceBytes(std::uint64_t word) { return asciiBytesEqual(word, ' '); }

  // Whether two spaces lie between index and size, where no byte is NUL.
  bool twoSpacesFrom(std::size_t index, std::size_t size) const {
    bool one = false;
    for (;; index += 8) {
      const std::uint64_t spaces = spaceBytes(wordAt(index));
      if (spaces != 0) {
        if (one || (spaces & (spaces - 1)) != 0) return true;
        one = true;
      }
      if (index + 8 >= size) return false;
    }
  }

  // A coordinate from start, its first byte no space, as strtod() and the
  // hemisphere scan read it: a sign, a digit, then bytes from '!' to '?' and
  // above 0x7F up to a hemisphere letter and a space, and no NUL.
  // strtod() takes a part of that run (digits, a point, digits), so the
  // hemisphere scan starts in the run and sees the same letter, and a run
  // that short cannot reach infinity; the space after the letter leaves no
  // room for an exponent. The field after the space, or kNot for any other
  // form.
  std::size_t afterCoordinate(std::size_t start) const {
    unsigned char first = byteAt(start);
    if (!isDigit(first)) {
      if (first != '+' && first != '-') return kNot;
      first = byteAt(++start);
      if (!isDigit(first)) return kNot;
    }
    const std::size_t end = runEnd<coordinateEndBytes>(start);
    // A run from "0x", a hexadecimal number, ends at the x.
    const std::uint64_t after = wordAt(end);
    if (kHemisphere[byteOf(after, 0)] && byteOf(after, 1) == ' ') {
      return byteOf(after, 2) != ' ' ? end + 2 : spacesEnd(end + 2);
    }
    if (first == '0' && (byteAt(start + 1) | 0x20) == 'x') return kNot;
    const std::size_t space = hemisphereEnd(end);
    return space == kNot ? kNot : fieldAfter(space);
  }

  // From index, where the number's run ended: no exponent, and a hemisphere
  // letter before the next space, and no NUL. The space, or kNot.
  std::size_t hemisphereEnd(std::size_t index) const {
    // "e" with digits after it, signed or not, is an exponent.
    if ((byteAt(index) | 0x20) == 'e') {
      const bool sign = byteAt(index + 1) == '+' || byteAt(index + 1) == '-';
      if (isDigit(byteAt(index + (sign ? 2 : 1)))) return kNot;
    }
    bool hemisphere = false;
    for (; byteAt(index) != ' '; ++index) {
      if (byteAt(index) == '\0') return kNot;
      hemisphere = hemisphere || kHemisphere[byteAt(index)];
    }
    return hemisphere ? index : kNot;
  }
};

}  // namespace dravnik::readers::xcsoar

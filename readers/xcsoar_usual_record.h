// The usual waypoint record, decided in one pass over its bytes, eight at a
// time: "W", a name, "A", two coordinates that begin with a digit and end in
// a hemisphere letter, date, time, and an ASCII rest (readers/xcsoar.cc).
// Where the pass answers yes, XCSoar loads the waypoint and its converter
// takes both fields unchanged; anything else goes to the full reading, which
// alone knows every other form.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace dravnik::readers::xcsoar {

class UsualRecord {
 public:
  // Longer lines go to the full reading. strtod() cannot reach infinity on
  // a run of digits and points this short.
  static constexpr std::size_t kLongest = 256;

  // Whether XCSoar loads the waypoint of line, where the line is of the usual
  // form: the name and everything after the time ASCII, no NUL, coordinates
  // as afterCoordinate() reads them. False where the full reading must
  // decide.
  // line: the line's bytes, with or without the CR before its LF: a CR can
  // only lie in the rest, where it changes nothing.
  bool loads(std::span<const char> line) {
    if (!kLittleEndian || line.size() > kLongest || line.empty() || line[0] != 'W') return false;
    // A copy followed by zero bytes: every run below ends at the first of
    // them, and no word read reaches past them.
    std::memcpy(bytes_.data(), line.data(), line.size());
    std::memset(bytes_.data() + line.size(), 0, kPadding);
    return loadsCopy(line.size());
  }

 private:
  static constexpr bool kLittleEndian = std::endian::native == std::endian::little;
  static constexpr std::size_t kPadding = 16;
  static constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  static constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  static constexpr std::uint64_t kSpaces = kOnes * ' ';
  static constexpr std::size_t kNot = static_cast<std::size_t>(-1);
  // " A ", the first byte lowest.
  static constexpr std::uint64_t kSpacedMarker = 0x204120U;

  bool loadsCopy(std::size_t size) const {
    // The first byte after the spaces that follow "W", read off the first
    // word where they are few.
    const std::uint64_t others = (wordAt(0) ^ kSpaces) >> 8;
    const std::size_t nameStart = others != 0 ? 1 + firstMarked(others) : spacesEnd(1);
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

  std::uint64_t wordAt(std::size_t index) const {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes_.data() + index, sizeof word);
    return word;
  }

  unsigned char byteAt(std::size_t index) const {
    return static_cast<unsigned char>(bytes_[index]);
  }

  static unsigned char byteOf(std::uint64_t word, unsigned index) {
    return static_cast<unsigned char>(word >> (8 * index));
  }

  static std::size_t firstMarked(std::uint64_t marks) {
    return static_cast<unsigned>(std::countr_zero(marks)) / 8;
  }

  // The first byte from index that is no space: the XOR leaves a space zero
  // and any other byte, the zero bytes after the line too, not.
  std::size_t spacesEnd(std::size_t index) const {
    for (;; index += 8) {
      const std::uint64_t others = wordAt(index) ^ kSpaces;
      if (others != 0) return index + firstMarked(others);
    }
  }

  // The field after the space at index: right after it, the usual way, or
  // after more spaces.
  std::size_t fieldAfter(std::size_t space) const {
    return byteAt(space + 1) != ' ' ? space + 1 : spacesEnd(space + 1);
  }

  // Each mask below marks the high bit of the bytes of a word that end a
  // run, a zero byte among them: a run ends at the line's end too. It is
  // exact from the lowest byte up to the first mark: a borrow or a carry runs
  // upwards from a marked byte only, so the lowest mark is always a true one.

  // NUL (it would end the C string) or above 0x7F (the converter may mind
  // it).
  static std::uint64_t unplainBytes(std::uint64_t word) {
    return ((word - kOnes) | word) & kHighBits;
  }

  // A space, a control byte or one above 0x7F: what ends a field of the
  // usual record.
  static std::uint64_t fieldEndBytes(std::uint64_t word) {
    return ((word - kOnes * 0x21) | word) & kHighBits;
  }

  // What ends the run of a coordinate: a space, a control byte, a letter or
  // anything else from '@' to 0x7F; not a byte above 0x7F. strtod() takes
  // none of them before an exponent. The letters' test sees seven bits, so
  // that no carry leaves a byte.
  static std::uint64_t coordinateEndBytes(std::uint64_t word) {
    const std::uint64_t low = kHighBits - kOnes;  // 0x7F in each byte
    return ((word - kOnes * 0x21) | ((word & low) + kOnes * 0x40)) & ~word & kHighBits;
  }

  // Where the run from index ends: the first byte that marks marks.
  template <std::uint64_t (*marks)(std::uint64_t)>
  std::size_t runEnd(std::size_t index) const {
    for (;; index += 8) {
      const std::uint64_t marked = marks(wordAt(index));
      if (marked != 0) return index + firstMarked(marked);
    }
  }

  static constexpr std::array<bool, 256> kHemisphere = [] {
    std::array<bool, 256> letters{};
    for (const char letter : {'N', 'n', 'E', 'e', 'S', 's', 'W', 'w'}) {
      letters[static_cast<unsigned char>(letter)] = true;
    }
    return letters;
  }();

  static bool isDigit(unsigned char c) { return c - unsigned{'0'} < 10; }

  // Spaces, every one of them marked.
  static std::uint64_t spaceBytes(std::uint64_t word) {
    const std::uint64_t others = word ^ kSpaces;
    const std::uint64_t low = kHighBits - kOnes;  // 0x7F in each byte
    return ~(((others & low) + low) | others) & kHighBits;
  }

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

  std::array<char, kLongest + kPadding> bytes_{};
};

}  // namespace dravnik::readers::xcsoar

// Logfly's file as JavaScript sees it: Node decodes UTF-8 into UTF-16 code
// units (each maximal invalid subpart becomes one U+FFFD, a BOM stays
// U+FEFF), and Logfly's regular expressions look at those units. An ASCII
// unit stands as itself, any other unit is kWide, or kWideSpace where
// JavaScript's \s takes it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "readers/byte_words.h"

namespace dravnik::readers::logfly {

inline constexpr std::uint8_t kWide = 0x80;
inline constexpr std::uint8_t kWideSpace = 0x81;
inline constexpr std::uint8_t kEnd = 0xFE;
inline constexpr char32_t kReplacement = 0xFFFD;

struct Sequence {
  std::size_t length;  // bytes taken: the whole character, or the invalid subpart
  char32_t codePoint;  // kReplacement where the bytes are not a character
};

// The character whose first byte, not ASCII, stands at bytes[at]. An invalid
// sequence ends before the first byte that cannot continue it, which is read
// anew: each maximal invalid subpart is one U+FFFD.
inline Sequence decodeSequence(std::span<const char> bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  std::size_t needed = 0;
  unsigned char lowest = 0x80;
  unsigned char highest = 0xBF;
  char32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    codePoint = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    codePoint = lead & 0x0FU;
    if (lead == 0xE0) lowest = 0xA0;
    if (lead == 0xED) highest = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    codePoint = lead & 0x07U;
    if (lead == 0xF0) lowest = 0x90;
    if (lead == 0xF4) highest = 0x8F;
  } else {
    return {1, kReplacement};
  }
  std::size_t length = 1;
  for (; needed > 0; --needed, ++length) {
    if (at + length >= bytes.size()) return {length, kReplacement};
    const auto byte = static_cast<unsigned char>(bytes[at + length]);
    if (byte < lowest || byte > highest) return {length, kReplacement};
    lowest = 0x80;
    highest = 0xBF;
    codePoint = (codePoint << 6U) | (byte & 0x3FU);
  }
  return {length, codePoint};
}

// JavaScript's \s beyond ASCII: the Unicode space separators, the line and
// paragraph separators and U+FEFF.
inline bool isWideJsSpace(char32_t codePoint) {
  return codePoint == 0xA0 || codePoint == 0x1680 || (codePoint >= 0x2000 && codePoint <= 0x200A) ||
         codePoint == 0x2028 || codePoint == 0x2029 || codePoint == 0x202F || codePoint == 0x205F ||
         codePoint == 0x3000 || codePoint == 0xFEFF;
}

inline bool isJsSpace(std::uint8_t unit) {
  return unit == ' ' || (unit >= '\t' && unit <= '\r') || unit == kWideSpace;
}
inline bool isWord(std::uint8_t unit) {
  return isDigit(unit) || (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
         unit == '_';
}
// \W: any unit that is there and is not a word character.
inline bool isNonWord(std::uint8_t unit) { return unit != kEnd && !isWord(unit); }
// The name's class [a-zA-Z0-9_\s].
inline bool inNameClass(std::uint8_t unit) { return isWord(unit) || isJsSpace(unit); }

// The units of a line from a byte on, with one unit of lookahead: unit() is
// the current one (kEnd past the last), byte() where its bytes begin.
class Units {
 public:
  Units(std::span<const char> bytes, std::size_t at) : bytes_(bytes), next_(at) { advance(); }

  std::uint8_t unit() const { return unit_; }
  std::size_t byte() const { return byte_; }

  void advance() {
    byte_ = next_;
    if (lowSurrogate_) {
      lowSurrogate_ = false;
      unit_ = kWide;
      return;
    }
    if (next_ >= bytes_.size()) {
      unit_ = kEnd;
      return;
    }
    const auto byte = static_cast<unsigned char>(bytes_[next_]);
    if (byte < 0x80) {
      ++next_;
      unit_ = byte;
      return;
    }
    const Sequence sequence = decodeSequence(bytes_, next_);
    next_ += sequence.length;
    lowSurrogate_ = sequence.codePoint >= 0x10000;
    unit_ = isWideJsSpace(sequence.codePoint) ? kWideSpace : kWide;
  }

  // Takes the current unit where it is the one asked for, or one of three.
  bool take(std::uint8_t wanted) { return take(wanted, wanted, wanted); }
  bool take(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    if (unit_ != a && unit_ != b && unit_ != c) return false;
    advance();
    return true;
  }
  template <typename Test>
  bool takeIf(Test test) {
    if (!test(unit_)) return false;
    advance();
    return true;
  }
  // Takes the longest run of ASCII digits: its bytes.
  std::span<const char> digits() {
    const std::size_t from = byte_;
    while (isDigit(unit_)) advance();
    return bytes_.subspan(from, byte_ - from);
  }

 private:
  std::span<const char> bytes_;
  std::size_t next_;
  std::size_t byte_ = 0;
  std::uint8_t unit_ = kEnd;
  bool lowSurrogate_ = false;
};

}  // namespace dravnik::readers::logfly

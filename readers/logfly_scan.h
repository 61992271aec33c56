// A line's bytes read eight at a time, as little-endian words: a flag in a
// byte's high bit marks a byte of interest, and a word's lowest flag is
// found by counting its trailing zeros. A record is copied first, with zero
// bytes after it, so that a word can be read from any position up to its
// end; a zero matches nothing the reading looks for, and a zero within the
// line is told from the end by its position.
//
// Here too the scan of a line for what decides besides its record: the
// texts of other formats, the commas, the colons and the W's that may begin
// a match.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "readers/logfly_formats.h"
#include "readers/logfly_units.h"
#include "readers/program_reading.h"

namespace dravnik::readers::logfly {

struct Text {
  static constexpr std::size_t kPadding = 16;
  const char* bytes;
  std::size_t size;

  // Any byte of a padded text; of another, those before its end.
  unsigned char at(std::size_t i) const { return static_cast<unsigned char>(bytes[i]); }
  unsigned char byteAt(std::size_t i) const { return i < size ? at(i) : 0; }
  std::uint64_t wordAt(std::size_t i) const {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    return word;
  }
  std::span<const char> span() const { return {bytes, size}; }
  bool holdsAt(std::size_t i, std::string_view text) const {
    return size - i >= text.size() && std::memcmp(bytes + i, text.data(), text.size()) == 0;
  }
};

using TextBuffer = std::array<char, Line::kHeldBytes + Text::kPadding>;

inline Text padded(TextBuffer& buffer, std::span<const char> bytes) {
  std::memcpy(buffer.data(), bytes.data(), bytes.size());
  std::memset(buffer.data() + bytes.size(), 0, Text::kPadding);
  return {buffer.data(), bytes.size()};
}

static_assert(std::endian::native == std::endian::little);
inline constexpr std::uint64_t kOnes = 0x0101010101010101U;
inline constexpr std::uint64_t kHighBits = kOnes * 0x80U;
inline constexpr std::uint64_t kLowBits = ~kHighBits;
inline constexpr std::size_t kWordBytes = sizeof(std::uint64_t);

inline std::size_t firstFlagged(std::uint64_t flags) {
  return static_cast<unsigned>(std::countr_zero(flags)) / 8U;
}
// Flags the bytes of an ASCII word (high bits clear) that lie in [low,
// high]: there the two sums differ in their high bit, and neither carries
// into the next byte.
constexpr std::uint64_t inRange(std::uint64_t ascii, unsigned low, unsigned high) {
  return ((ascii + kOnes * (0x80U - low)) ^ (ascii + kOnes * (0x7FU - high))) & kHighBits;
}
// Flags the bytes that are not digits: below '0' (the subtraction borrows
// only from the bytes above), above '9', or beyond ASCII. The lowest flag
// is exact; those above it need not be.
constexpr std::uint64_t notDigits(std::uint64_t word) {
  return ((word - kOnes * '0') | (word + kOnes * (0x7F - '9')) | word) & kHighBits;
}

// In a padded text.
inline std::size_t digitsEnd(Text text, std::size_t at) {
  for (;; at += kWordBytes) {
    const std::uint64_t flags = notDigits(text.wordAt(at));
    if (flags != 0) return at + firstFlagged(flags);
  }
}

inline bool isAsciiSpace(unsigned char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}
inline bool isWordByte(unsigned char byte) { return byte < 0x80 && isWord(byte); }

// ---------------------------------------------------------------------------
// The texts of other formats, the commas, the colons, and the W's that may
// begin a match.

struct Marks {
  std::uint8_t formats = 0;  // one bit for each Format whose text is there
  bool colon = false;
  std::size_t commas = 0;
};

// The texts whose anchor is a letter: the 'x' of "OziExplorer", "<kml xmlns"
// and "<?xml version", the 'w' of "rwdir".
inline void noteTextsAt(Text text, std::size_t at, Marks& marks) {
  switch (text.at(at)) {
    case 'x':
      if (at >= 4 && text.holdsAt(at - 4, "OziExplorer")) marks.formats |= 1U << kOzi;
      if (at >= 5 && text.holdsAt(at - 5, "<kml xmlns")) marks.formats |= 1U << kKml;
      if (at >= 2 && text.holdsAt(at - 2, "<?xml version=\"1.0\"")) marks.formats |= 1U << kGpx;
      break;
    case 'w':
      if (at >= 1 && (text.at(at - 1) == 'r' || text.at(at - 1) == 'R') &&
          text.holdsAt(at + 1, "dir")) {
        marks.formats |= 1U << kCup;
      }
      break;
    default:
      break;
  }
}

// Flags the ASCII bytes equal to byte (those beyond ASCII are never
// flagged): the sum carries into the high bit of every other byte.
constexpr std::uint64_t equalTo(std::uint64_t word, unsigned byte) {
  return ~((((word & kLowBits) ^ (kOnes * byte)) + kLowBits) | word) & kHighBits;
}

// The bytes flagged in a word: ',' and '"' in 0x21..0x2C, ':', 'w' and
// 'x'; bytes beyond ASCII with such low seven bits too, which are looked at
// and passed.
[[gnu::noinline]] inline void noteFlagged(Text text, std::size_t base, std::uint64_t word,
                                          std::uint64_t flags, Marks& marks) {
  // The commas at once: each flag, shifted down to its byte's lowest bit,
  // counts in the top byte of the product.
  const std::uint64_t commas = equalTo(word, ',');
  marks.commas += static_cast<std::size_t>(((commas >> 7U) * kOnes) >> 56U);
  for (flags &= ~commas; flags != 0; flags &= flags - 1) {
    const std::size_t at = base + firstFlagged(flags);
    switch (text.at(at)) {
      case ':':
        marks.colon = true;
        break;
      case '"':
        if (at >= 8 && text.holdsAt(at - 8, "version=\"1.1\"")) marks.formats |= 1U << kGpx;
        break;
      default:
        noteTextsAt(text, at, marks);
    }
  }
}

// The marks of one word, read from text[base], whose bytes outside what is
// scanned are zeros; the colons only where they are asked for.
template <bool kColons = true>
void scanWord(Text text, std::size_t base, std::uint64_t word, Marks& marks) {
  const std::uint64_t ascii = word & kLowBits;
  const std::uint64_t flags = inRange(ascii, 0x21, 0x2C) | inRange(ascii, 'w', 'x') |
                              (kColons ? inRange(ascii, ':', ':') : 0);
  if (flags != 0) noteFlagged(text, base, word, flags, marks);
}

// The bytes from text[at] on, at < size, those past the end as zeros; in
// any text.
inline std::uint64_t wordFrom(Text text, std::size_t at) {
  if (text.size - at >= kWordBytes) return text.wordAt(at);
  if (text.size >= kWordBytes) {
    return text.wordAt(text.size - kWordBytes) >> (8 * (at + kWordBytes - text.size));
  }
  std::uint64_t word = 0;
  for (std::size_t k = at; k < text.size; ++k) word |= std::uint64_t{text.at(k)} << (8 * (k - at));
  return word;
}

// The lowest count bytes of a word, count at most eight; the others zero.
constexpr std::uint64_t lowBytes(std::uint64_t word, std::size_t count) {
  return count >= kWordBytes ? word : word & ((std::uint64_t{1} << (8 * count)) - 1);
}

// Scans text[from..] from its end towards from, eight bytes at a time, in
// any text: where stopAtColon, up to and with the first word that holds a
// colon. Gives where the scan ended.
inline std::size_t scanBack(Text text, std::size_t from, bool stopAtColon, Marks& marks) {
  std::size_t end = text.size;
  while (end - from >= kWordBytes) {
    end -= kWordBytes;
    scanWord(text, end, text.wordAt(end), marks);
    if (stopAtColon && marks.colon) return end;
  }
  if (end > from) scanWord(text, from, lowBytes(wordFrom(text, from), end - from), marks);
  return from;
}

// Scans [from, to), from < to, of a padded text, its colons left out: they
// are asked for on the way back only.
[[gnu::noinline]] inline void scanFlaggedForward(Text text, std::size_t from, std::size_t to,
                                                 Marks& marks) {
  for (; to - from > kWordBytes; from += kWordBytes) {
    scanWord<false>(text, from, text.wordAt(from), marks);
  }
  scanWord<false>(text, from, lowBytes(text.wordAt(from), to - from), marks);
}
// The same, where most often no byte is flagged: the words are only tested
// until one holds a flag, without a call.
[[gnu::always_inline]] inline void scanForward(Text text, std::size_t from, std::size_t to,
                                               Marks& marks) {
  for (std::size_t at = from; at < to; at += kWordBytes) {
    const std::uint64_t ascii = lowBytes(text.wordAt(at), to - at) & kLowBits;
    if ((inRange(ascii, 0x21, 0x2C) | inRange(ascii, 'w', 'x')) != 0) {
      scanFlaggedForward(text, at, to, marks);
      return;
    }
  }
}

// Whether a W from text[from] on may begin a match: one followed by two
// spaces, or by a byte beyond ASCII. In any text.
inline bool startsFrom(Text text, std::size_t from) {
  for (std::size_t base = from; base < text.size; base += kWordBytes) {
    for (std::uint64_t ws = equalTo(wordFrom(text, base), 'W'); ws != 0; ws &= ws - 1) {
      const std::size_t at = base + firstFlagged(ws);
      const unsigned char next = text.byteAt(at + 1);
      const unsigned char second = text.byteAt(at + 2);
      if (next >= 0x80 || (isAsciiSpace(next) && (second >= 0x80 || isAsciiSpace(second)))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace dravnik::readers::logfly

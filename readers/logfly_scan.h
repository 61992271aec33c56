// A line's bytes are read eight at a time (byte_words.h), a record from
// its padded copy (padded_text.h).
//
// Here too the scan of a line for what decides besides its record: the
// texts of other formats, the commas, the colons and the W's that may begin
// a match.
#pragma once

#include <cstddef>
#include <cstdint>

#include "readers/byte_words.h"
#include "readers/logfly_formats.h"
#include "readers/logfly_units.h"
#include "readers/padded_text.h"
#include "readers/program_reading.h"

namespace dravnik::readers::logfly {

using TextBuffer = PaddedBuffer<Line::kHeldBytes>;

// In a padded text.
inline std::size_t digitsEnd(Text text, std::size_t at) {
  return runEnd<nonDigitBytes>(text.bytes, at);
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

// The bytes flagged in a word: ',' and '"' in 0x21..0x2C, ':', 'w' and
// 'x'; bytes beyond ASCII with such low seven bits too, which are looked at
// and passed.
[[gnu::noinline]] inline void noteFlagged(Text text, std::size_t base, std::uint64_t word,
                                          std::uint64_t flags, Marks& marks) {
  // The commas at once: each flag, shifted down to its byte's lowest bit,
  // counts one.
  const std::uint64_t commas = asciiBytesEqual(word, ',');
  marks.commas += byteSum(commas >> 7U);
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
  const std::uint64_t flags = asciiInRange(ascii, 0x21, 0x2C) | asciiInRange(ascii, 'w', 'x') |
                              (kColons ? asciiInRange(ascii, ':', ':') : 0);
  if (flags != 0) noteFlagged(text, base, word, flags, marks);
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
  if (end > from) scanWord(text, from, lowBytes(wordFrom(text.span(), from), end - from), marks);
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
    if ((asciiInRange(ascii, 0x21, 0x2C) | asciiInRange(ascii, 'w', 'x')) != 0) {
      scanFlaggedForward(text, at, to, marks);
      return;
    }
  }
}

// Whether a W from text[from] on may begin a match: one followed by two
// spaces, or by a byte beyond ASCII. In any text.
inline bool startsFrom(Text text, std::size_t from) {
  for (std::size_t base = from; base < text.size; base += kWordBytes) {
    for (std::uint64_t ws = asciiBytesEqual(wordFrom(text.span(), base), 'W'); ws != 0;
         ws &= ws - 1) {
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

#include "filter/waypoint.h"

#include <bit>
#include <cassert>
#include <cstring>

#include "filter/byte_words.h"
#include "filter/trim.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dravnik {
namespace {

constexpr std::size_t kFieldCount = 7;
constexpr std::size_t kLatitude = 2;
constexpr std::size_t kLongitude = 3;
constexpr std::size_t kDate = 4;
constexpr std::size_t kTime = 5;
constexpr std::size_t kAltitude = 6;

using byte_words::bytesEqualTo;
using byte_words::firstFlagged;
using byte_words::kWordBytes;
using byte_words::load;
using byte_words::Word;

// Where the composed line is written. The composed line never runs more than
// one byte ahead of its source (the second space after "W"): separators are
// only ever shortened, fields only kept or shortened. A word (or chunk) read
// from the source with 8 (16) bytes left before the line end can therefore be written
// whole, within composedCapacity, before the end of the field is known.
struct Cursor {
  const char* in;
  const char* const end;
  char* out;
};

// Copies the field at the cursor up to the space that ends it or the end of
// the line; leaves in at that space or the line end.
void copyField(Cursor& c) {
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has the instructions for
  // it (every x86-64 does): most fields then take one step.
  constexpr std::size_t kChunkBytes = 16;
  const __m128i spaces = _mm_set1_epi8(' ');
  while (static_cast<std::size_t>(c.end - c.in) >= kChunkBytes) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c.out), chunk);
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, spaces)));
    if (hits != 0) {
      const auto length = static_cast<std::size_t>(std::countr_zero(hits));
      c.in += length;
      c.out += length;
      return;
    }
    c.in += kChunkBytes;
    c.out += kChunkBytes;
  }
#endif
  while (static_cast<std::size_t>(c.end - c.in) >= kWordBytes) {
    const Word word = load(c.in);
    std::memcpy(c.out, &word, kWordBytes);
    const Word spaces = bytesEqualTo(word, ' ');
    if (spaces != 0) {
      const std::size_t length = firstFlagged(spaces);
      c.in += length;
      c.out += length;
      return;
    }
    c.in += kWordBytes;
    c.out += kWordBytes;
  }
  while (c.in < c.end && *c.in != ' ') *c.out++ = *c.in++;
}

// The field at begin becomes the one letter; returns its end.
char* replacedBy(char letter, char* begin) {
  *begin = letter;
  return begin + 1;
}

// The field just copied to [begin, out) in its final form; returns its end.
char* finishField(std::size_t index, char* begin, char* out, const RunOptions& options) {
  switch (index) {
    case kLatitude:
    case kLongitude:
      return options.trimNumbers ? begin + trimCoordinate({begin, out}).size() : out;
    case kDate:
      return options.replaceDate ? replacedBy('D', begin) : out;
    case kTime:
      return options.replaceTime ? replacedBy('T', begin) : out;
    case kAltitude:
      return options.trimNumbers ? begin + trimNumber({begin, out}).size() : out;
    default:
      return out;
  }
}

}  // namespace

std::string_view rewriteWaypointRecord(std::span<char> line, const RunOptions& options,
                                       std::span<char> composed) {
  const std::string_view unchanged(line.data(), line.size());
  Cursor c{line.data() + 1, line.data() + line.size(), composed.data()};
  *c.out++ = 'W';
  *c.out++ = ' ';
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    // c.in stands on a space: the one after "W", or the one that ended the
    // field before.
    do {
      ++c.in;
    } while (c.in < c.end && *c.in == ' ');
    if (c.in == c.end) return unchanged;
    *c.out++ = ' ';
    char* const fieldBegin = c.out;
    copyField(c);
    if (c.in == c.end && i + 1 < kFieldCount) return unchanged;
    c.out = finishField(i, fieldBegin, c.out, options);
  }

  // The description: everything after the one space that ends the altitude.
  if (options.dropComment) {
    *c.out++ = '\n';
  } else if (c.in < c.end) {
    const std::size_t length = static_cast<std::size_t>(c.end - c.in);
    std::memcpy(c.out, c.in, length);  // the space and the description
    c.out += length;
  }
  assert(c.out <= composed.data() + composed.size());
  return {composed.data(), static_cast<std::size_t>(c.out - composed.data())};
}

}  // namespace dravnik

// Classifying eight bytes of text at once in a 64-bit word ("SIMD within a
// register"), for the short fields of a waypoint record, where a library
// call per field would cost more than the search itself.
//
// A classification returns flags: the high bit of each byte it flags is set,
// every other bit is clear. The additions work on seven bits per byte, so no
// carry crosses into the next byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dravnik::byte_words {

using Word = std::uint64_t;
inline constexpr std::size_t kWordBytes = sizeof(Word);

namespace detail {
inline constexpr Word kEveryByte = 0x0101010101010101;
inline constexpr Word kHighBits = 0x8080808080808080;
inline constexpr Word kLowBits = ~kHighBits;
}  // namespace detail

// The eight bytes from bytes on, in memory order, whatever their alignment.
inline Word load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline Word bytesNotEqualTo(Word word, char c) {
  using namespace detail;
  const Word difference = word ^ (kEveryByte * static_cast<unsigned char>(c));
  return (((difference & kLowBits) + kLowBits) | difference) & kHighBits;
}

inline Word bytesEqualTo(Word word, char c) { return bytesNotEqualTo(word, c) ^ detail::kHighBits; }

// Flags the bytes that are not the digits '0' to '9'.
inline Word nonDigitBytes(Word word) {
  using namespace detail;
  const Word low = word & kLowBits;
  const Word atLeastZero = low + kEveryByte * (0x80 - '0');
  const Word aboveNine = low + kEveryByte * (0x80 - '9' - 1);
  const Word digits = atLeastZero & ~aboveNine & ~word & kHighBits;
  return digits ^ kHighBits;
}

// The flags of the bytes from the first'th on (first < kWordBytes).
inline Word fromByte(Word flags, std::size_t first) {
  const int bits = static_cast<int>(8 * first);
  if constexpr (std::endian::native == std::endian::little) return flags >> bits << bits;
  return flags << bits >> bits;
}

// Position of the first flagged byte; flags must not be 0.
inline std::size_t firstFlagged(Word flags) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(flags) / 8;
  return std::countl_zero(flags) / 8;
}

// Number of bytes after the last flagged byte; flags must not be 0.
inline std::size_t afterLastFlagged(Word flags) {
  if constexpr (std::endian::native == std::endian::little) return std::countl_zero(flags) / 8;
  return std::countr_zero(flags) / 8;
}

}  // namespace dravnik::byte_words

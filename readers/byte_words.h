// A line's bytes read eight at a time, as one 64-bit word whose lowest byte
// is the first, whatever the machine's byte order: the tests below set the
// high bit of each byte of interest (a flag), and the lowest flag is found by
// counting trailing zeros. Plain C++: the same code runs in WebAssembly.
//
// A test made of one subtraction or addition across the whole word lets a
// borrow or a carry run from a flagged byte into the bytes above it, which may
// then be flagged wrongly; the lowest flag is always true. Each test says how
// far its flags hold: the lowest only, up to a byte above 0x7F, or in every
// byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace dravnik::readers {

inline constexpr std::size_t kWordBytes = sizeof(std::uint64_t);
inline constexpr std::uint64_t kOnes = 0x0101010101010101U;
inline constexpr std::uint64_t kHighBits = kOnes * 0x80U;
inline constexpr std::uint64_t kLowBits = ~kHighBits;  // 0x7F in each byte

constexpr bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
// C's isspace() in the C locale: the space, and tab to CR.
constexpr bool isAsciiSpace(unsigned char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// The eight bytes from bytes on.
inline std::uint64_t wordAt(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t reversed = 0;
    for (std::size_t i = 0; i < kWordBytes; ++i) {
      reversed = (reversed << 8U) | ((word >> (8 * i)) & 0xFFU);
    }
    word = reversed;
  }
  return word;
}

// The word of up to eight bytes, as wordAt() reads them: for comparing with
// a word read ("W  " is 0x202057).
constexpr std::uint64_t wordOf(std::string_view bytes) {
  std::uint64_t word = 0;
  for (std::size_t at = 0; at < bytes.size() && at < kWordBytes; ++at) {
    word |= std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * at);
  }
  return word;
}

constexpr unsigned char byteOf(std::uint64_t word, std::size_t index) {
  return static_cast<unsigned char>(word >> (8 * index));
}

// The lowest count bytes of a word, count at most eight; the others zero.
constexpr std::uint64_t lowBytes(std::uint64_t word, std::size_t count) {
  return count >= kWordBytes ? word : word & ((std::uint64_t{1} << (8 * count)) - 1);
}

// The index of the lowest byte with any bit set; 8 where none is.
constexpr std::size_t firstFlagged(std::uint64_t flags) {
  return static_cast<unsigned>(std::countr_zero(flags)) / 8U;
}

// The sum of a word's bytes, where it stays below 256: the product adds them
// up in its top byte. Of flags shifted down to each byte's lowest bit, their
// number.
constexpr std::size_t byteSum(std::uint64_t word) {
  return static_cast<std::size_t>((word * kOnes) >> 56U);
}

// ---------------------------------------------------------------------------
// Tests whose lowest flag alone is sure.

// The bytes below value (1 to 0x80).
constexpr std::uint64_t bytesBelow(std::uint64_t word, unsigned char value) {
  return (word - kOnes * value) & ~word & kHighBits;
}

// The bytes below value (1 to 0x80), and those above 0x7F.
constexpr std::uint64_t bytesBelowOrNonAscii(std::uint64_t word, unsigned char value) {
  return ((word - kOnes * value) | word) & kHighBits;
}

// The bytes equal to byte.
constexpr std::uint64_t bytesEqual(std::uint64_t word, unsigned char byte) {
  return bytesBelow(word ^ (kOnes * byte), 1);
}

// ---------------------------------------------------------------------------
// A test whose flags hold up to the first byte above 0x7F, and for that byte.

// The bytes that are no digit. A digit less '0' is 0 to 9 and stays below
// 0x80 with 0x76 added; only a byte above 0x7F carries into the next one.
constexpr std::uint64_t nonDigitBytes(std::uint64_t word) {
  const std::uint64_t values = word ^ (kOnes * '0');
  return ((values + kOnes * 0x76U) | values) & kHighBits;
}

// ---------------------------------------------------------------------------
// Tests whose flags hold in every byte: the sums see seven bits of each
// byte, so that none carries into the next.

// The bytes of an ASCII word (no high bit set) from low to high (at most
// 0x7F): there the two sums differ in their high bit.
constexpr std::uint64_t asciiInRange(std::uint64_t ascii, unsigned char low, unsigned char high) {
  return ((ascii + kOnes * (0x80U - low)) ^ (ascii + kOnes * (0x7FU - high))) & kHighBits;
}

// The ASCII bytes below value (1 to 0x80); none above 0x7F.
constexpr std::uint64_t asciiBytesBelow(std::uint64_t word, unsigned char value) {
  return ~(((word & kLowBits) + kOnes * (0x80U - value)) | word) & kHighBits;
}

// The bytes equal to byte, an ASCII one: the sum carries into the high bit
// of every other byte.
constexpr std::uint64_t asciiBytesEqual(std::uint64_t word, unsigned char byte) {
  return ~((((word & kLowBits) ^ (kOnes * byte)) + kLowBits) | word) & kHighBits;
}

// ---------------------------------------------------------------------------
// Runs of bytes.

// The bytes from bytes[at] on, at < bytes.size(), those past the end as
// zeros; no byte past the end is read.
inline std::uint64_t wordFrom(std::span<const char> bytes, std::size_t at) {
  const std::size_t size = bytes.size();
  if (size - at >= kWordBytes) return wordAt(bytes.data() + at);
  if (size >= kWordBytes)
    return wordAt(bytes.data() + size - kWordBytes) >> (8 * (at + kWordBytes - size));
  std::uint64_t word = 0;
  for (std::size_t k = at; k < size; ++k) {
    word |= std::uint64_t{static_cast<unsigned char>(bytes[k])} << (8 * (k - at));
  }
  return word;
}

// Whether p[0, size) and q[0, size) hold the same bytes, sixteen at a time,
// the last sixteen overlapping the ones before.
inline bool sameBytes(const char* p, const char* q, std::size_t size) {
  if (size < kWordBytes) return std::memcmp(p, q, size) == 0;
  const auto differ = [p, q](std::size_t at) { return wordAt(p + at) ^ wordAt(q + at); };
  if (size <= 2 * kWordBytes) return (differ(0) | differ(size - kWordBytes)) == 0;
  for (std::size_t at = 0; at + 2 * kWordBytes < size; at += 2 * kWordBytes) {
    if ((differ(at) | differ(at + kWordBytes)) != 0) return false;
  }
  return (differ(size - 2 * kWordBytes) | differ(size - kWordBytes)) == 0;
}

}  // namespace dravnik::readers

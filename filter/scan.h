// Classifying bytes into bit masks: the one place where the filter uses
// vector instructions. The line reader, the field splitting and the number
// trimming ask it where the line ends, spaces, digits and zeros are, and walk
// the masks with ordinary bit operations.
//
// Four forms with the same results: SSE2 (every x86-64 has it, so the Windows
// build runs on any of them), AVX2 in the core's form for processors that have
// it (filter/core_isa.h), WebAssembly SIMD for the page's core (dravnik.wasm),
// and a portable one of plain byte loops for other processors and the page's
// core without SIMD. DRAVNIK_PORTABLE_SCAN forces the portable form, so that
// the whole test suite can run over it as well.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "filter/core_isa.h"

#if defined(__wasm_simd128__) && !defined(DRAVNIK_PORTABLE_SCAN)
#define DRAVNIK_SCAN_WASM 1
#include <wasm_simd128.h>
#elif defined(__SSE2__) && !defined(DRAVNIK_PORTABLE_SCAN)
#define DRAVNIK_SCAN_SSE2 1
#include <emmintrin.h>
#endif
#if defined(DRAVNIK_CORE_AVX2)
#include <immintrin.h>
#endif

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace scan {

// Every routine may read up to kPadding bytes from the position it is given,
// beyond the end of the text it looks at: whoever hands text to the filter's
// routines keeps that many readable bytes after it. The bytes there may hold
// anything; results never depend on them once masked to the text's length.
inline constexpr std::size_t kPadding = 64;

// Bit i stands for the byte at offset i.
using Mask64 = std::uint64_t;
using Mask16 = std::uint32_t;

inline constexpr std::size_t kWideStep = 64;
inline constexpr std::size_t kNarrowStep = 16;

// The two classes the trimming of a number needs, of 16 bytes.
struct NumberBytes {
  Mask16 digits = 0;  // the bytes '0' to '9'
  Mask16 zeros = 0;   // the byte '0'
};

// The bits of the first count bytes (count <= 64).
constexpr Mask64 firstBits(std::size_t count) {
  return count >= 64 ? ~Mask64{0} : (Mask64{1} << count) - 1;
}

namespace portable {

inline Mask64 bytesEqualTo64(const char* bytes, char c) {
  Mask64 mask = 0;
  for (std::size_t i = 0; i < kWideStep; ++i) mask |= Mask64{bytes[i] == c} << i;
  return mask;
}

inline Mask64 lineFeeds(const char* bytes) { return bytesEqualTo64(bytes, '\n'); }
inline Mask64 spaces(const char* bytes) { return bytesEqualTo64(bytes, ' '); }

inline NumberBytes numberBytes(const char* bytes) {
  NumberBytes classes;
  for (std::size_t i = 0; i < kNarrowStep; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    classes.digits |= Mask16{byte >= '0' && byte <= '9'} << i;
    classes.zeros |= Mask16{byte == '0'} << i;
  }
  return classes;
}

inline std::size_t bitWidth(Mask16 bits) { return static_cast<std::size_t>(std::bit_width(bits)); }

// The first of the count bytes from bytes on that is c, or null: std::memchr.
// Unlike the masks above, it reads no byte beyond them.
inline const char* findByte(const char* bytes, std::size_t count, char c) {
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] == c) return bytes + i;
  }
  return nullptr;
}

}  // namespace portable

#if defined(DRAVNIK_SCAN_WASM)
// Written for WebAssembly rather than translated from SSE2 by Emscripten: the
// bytes compared with are constants in the code rather than loads from memory,
// which lets the compiler inline more of the composing of a record around
// them (with web/CMakeLists.txt's inlining threshold), and each comparison is
// one that the engines make a single instruction of on x86-64.
namespace wasm {

inline v128_t load16(const char* bytes) { return wasm_v128_load(bytes); }

inline Mask64 bytesEqualTo64(const char* bytes, char c) {
  const v128_t wanted = wasm_i8x16_splat(c);
  const auto step = [&](std::size_t i) {
    return wasm_i8x16_bitmask(wasm_i8x16_eq(load16(bytes + kNarrowStep * i), wanted));
  };
  const std::uint32_t low = step(0) | step(1) << kNarrowStep;
  const std::uint32_t high = step(2) | step(3) << kNarrowStep;
  return Mask64{low} | Mask64{high} << 32;
}

inline Mask64 lineFeeds(const char* bytes) { return bytesEqualTo64(bytes, '\n'); }
inline Mask64 spaces(const char* bytes) { return bytesEqualTo64(bytes, ' '); }

inline NumberBytes numberBytes(const char* bytes) {
  const v128_t chunk = load16(bytes);
  // Shifted so that the digits become the ten smallest signed bytes, as in
  // the SSE2 form: the engines make one instruction of the signed comparison,
  // and four of the unsigned one that the compiler makes of a subtraction.
  const v128_t shifted = wasm_i8x16_add(chunk, wasm_i8x16_const_splat(0x80 - '0'));
  const v128_t digits = wasm_i8x16_lt(shifted, wasm_i8x16_const_splat(0x80 + 10 - 0x100));
  const v128_t zeros = wasm_i8x16_eq(chunk, wasm_i8x16_const_splat('0'));
  return {wasm_i8x16_bitmask(digits), wasm_i8x16_bitmask(zeros)};
}

using portable::bitWidth;

// 64 bytes at a step while none matches, then 16, then one: the search for the
// end mark runs over every byte read, where a match is rare.
inline const char* findByte(const char* bytes, std::size_t count, char c) {
  const v128_t wanted = wasm_i8x16_splat(c);
  std::size_t at = 0;
  for (; count - at >= kWideStep; at += kWideStep) {
    const v128_t first = wasm_i8x16_eq(load16(bytes + at), wanted);
    const v128_t second = wasm_i8x16_eq(load16(bytes + at + kNarrowStep), wanted);
    const v128_t third = wasm_i8x16_eq(load16(bytes + at + 2 * kNarrowStep), wanted);
    const v128_t fourth = wasm_i8x16_eq(load16(bytes + at + 3 * kNarrowStep), wanted);
    if (wasm_v128_any_true(
            wasm_v128_or(wasm_v128_or(first, second), wasm_v128_or(third, fourth)))) {
      break;
    }
  }
  for (; count - at >= kNarrowStep; at += kNarrowStep) {
    const std::uint32_t equal = wasm_i8x16_bitmask(wasm_i8x16_eq(load16(bytes + at), wanted));
    if (equal != 0) return bytes + at + std::countr_zero(equal);
  }
  return portable::findByte(bytes + at, count - at, c);
}

}  // namespace wasm
namespace fast = wasm;
#elif defined(DRAVNIK_SCAN_SSE2)
// Copies of each byte the vector forms compare with, defined in scan.cc out of
// the compiler's sight: it then takes them from memory as an operand of the
// comparison. Seeing their values, GCC 12 builds each one afresh wherever it
// is used, three instructions with AVX2.
struct alignas(32) ByteCopies {
  char bytes[32];
};
extern const ByteCopies kLineFeedCopies;
extern const ByteCopies kSpaceCopies;
extern const ByteCopies kZeroCopies;
extern const ByteCopies kDigitShiftCopies;  // 0x80 - '0': the digits become the smallest bytes
extern const ByteCopies kDigitLimitCopies;  // 0x80 + 10, the first byte above them

namespace sse2 {

inline __m128i load16(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline __m128i copies16(const ByteCopies& copies) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(copies.bytes));
}

inline Mask64 bytesEqualTo64(const char* bytes, const ByteCopies& copies) {
  const __m128i wanted = copies16(copies);
  Mask64 mask = 0;
  for (std::size_t i = 0; i < kWideStep / kNarrowStep; ++i) {
    const __m128i equal = _mm_cmpeq_epi8(load16(bytes + kNarrowStep * i), wanted);
    mask |= Mask64{static_cast<Mask16>(_mm_movemask_epi8(equal))} << (kNarrowStep * i);
  }
  return mask;
}

inline Mask64 lineFeeds(const char* bytes) { return bytesEqualTo64(bytes, kLineFeedCopies); }
inline Mask64 spaces(const char* bytes) { return bytesEqualTo64(bytes, kSpaceCopies); }

inline NumberBytes numberBytes(const char* bytes) {
  const __m128i chunk = load16(bytes);
  // Shifted so that the digits become the ten smallest signed bytes.
  const __m128i shifted = _mm_add_epi8(chunk, copies16(kDigitShiftCopies));
  const __m128i digits = _mm_cmplt_epi8(shifted, copies16(kDigitLimitCopies));
  const __m128i zeros = _mm_cmpeq_epi8(chunk, copies16(kZeroCopies));
  return {static_cast<Mask16>(_mm_movemask_epi8(digits)),
          static_cast<Mask16>(_mm_movemask_epi8(zeros))};
}

using portable::bitWidth;

}  // namespace sse2
#if defined(DRAVNIK_CORE_AVX2)
namespace avx2 {

// 64 bytes in two steps rather than four.
inline Mask64 bytesEqualTo64(const char* bytes, const ByteCopies& copies) {
  const __m256i wanted = _mm256_load_si256(reinterpret_cast<const __m256i*>(copies.bytes));
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  const auto lowBits =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
  const auto highBits =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
  return Mask64{lowBits} | Mask64{highBits} << 32;
}

inline Mask64 lineFeeds(const char* bytes) { return bytesEqualTo64(bytes, kLineFeedCopies); }
inline Mask64 spaces(const char* bytes) { return bytesEqualTo64(bytes, kSpaceCopies); }
// A number's 16 bytes take one SSE2 step as before.
using sse2::numberBytes;

// LZCNT gives the width 0 for no bit set by itself; for std::bit_width,
// GCC 12 tests for zero before its LZCNT, and the branch costs the composing
// of a record more than the test alone.
inline std::size_t bitWidth(Mask16 bits) {
  return static_cast<std::size_t>(std::numeric_limits<Mask16>::digits - _lzcnt_u32(bits));
}

}  // namespace avx2
namespace fast = avx2;
#else
namespace fast = sse2;
#endif
#else
namespace fast = portable;
#endif

// The forms the filter uses.

// Which of the 64 bytes from bytes on are line feeds.
inline Mask64 lineFeeds(const char* bytes) { return fast::lineFeeds(bytes); }
// Which of the 64 bytes from bytes on are spaces.
inline Mask64 spaces(const char* bytes) { return fast::spaces(bytes); }
// The same in steps of 16 bytes, for code that is to use no 32-byte vectors:
// GCC realigns the stack frame of any function they are inlined into.
inline Mask64 spacesInNarrowSteps(const char* bytes) {
#if defined(DRAVNIK_CORE_AVX2)
  return sse2::spaces(bytes);
#else
  return fast::spaces(bytes);
#endif
}
// The digits and zeros among the 16 bytes from bytes on.
inline NumberBytes numberBytes(const char* bytes) { return fast::numberBytes(bytes); }
// Where the last set bit ends: std::bit_width.
inline std::size_t bitWidth(Mask16 bits) { return fast::bitWidth(bits); }

// Copies 16 bytes, of which the caller may want fewer.
inline void copy16(const char* from, char* to) {
#if defined(DRAVNIK_SCAN_SSE2)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), sse2::load16(from));
#else
  std::memcpy(to, from, kNarrowStep);
#endif
}

// Copies count bytes (at most kPadding) in steps of 16: it may read and
// write up to 15 bytes beyond them, which the caller has room for.
inline void copyShort(const char* from, std::size_t count, char* to) {
  for (std::size_t at = 0; at < count; at += kNarrowStep) {
    copy16(from + at, to + at);
  }
}

}  // namespace scan
}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

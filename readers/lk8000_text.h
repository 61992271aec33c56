// A line's text as LK8000 sees it (readers/lk8000.cc): its white space,
// UTF-8 and Windows-1252, and runs of bytes read eight at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/byte_words.h"

namespace dravnik::readers::lk8000 {

// tstring.cpp trim_inplace(): " \r\t\n\v\f" off both ends.
inline std::string_view trimmed(std::string_view text, bool keepEnd) {
  std::size_t begin = 0;
  while (begin < text.size() && isAsciiSpace(text[begin])) ++begin;
  std::size_t end = text.size();
  if (!keepEnd) {
    while (end > begin && isAsciiSpace(text[end - 1])) --end;
  }
  return text.substr(begin, end - begin);
}

inline bool isContinuation(unsigned char c) { return (c & 0xC0U) == 0x80U; }

// The first byte at or after from that is not ASCII, or text.size().
inline std::size_t nextNonAscii(std::string_view text, std::size_t from) {
  std::size_t at = from;
  for (; at + kWordBytes <= text.size(); at += kWordBytes) {
    const std::uint64_t high = wordAt(text.data() + at) & kHighBits;
    if (high != 0) return at + firstFlagged(high);
  }
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0x80U) == 0) ++at;
  return at;
}

// The end of the run of decimal digits from at. Inlined: it runs six times
// a record, mostly over a few bytes.
[[gnu::always_inline]] inline std::size_t digitsEnd(std::string_view text, std::size_t at) {
  for (; at + kWordBytes <= text.size(); at += kWordBytes) {
    const std::uint64_t others = nonDigitBytes(wordAt(text.data() + at));
    if (others != 0) return at + firstFlagged(others);
  }
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

// The length of the valid UTF-8 sequence at text[at], 0 when there is none
// (UTF8.cpp ValidateUTF8(): RFC 3629, no overlong forms, no surrogates,
// nothing above U+10FFFF).
inline std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto byteAt = [&text](std::size_t index) -> unsigned char {
    return index < text.size() ? static_cast<unsigned char>(text[index]) : 0;
  };
  const unsigned char lead = byteAt(at);
  const unsigned char second = byteAt(at + 1);
  if (lead < 0x80U) return 1;
  if (lead < 0xC2U || !isContinuation(second)) return 0;
  if (lead < 0xE0U) return 2;
  if (lead < 0xF0U) {
    if ((lead == 0xE0U && second < 0xA0U) || (lead == 0xEDU && second >= 0xA0U)) return 0;
    return isContinuation(byteAt(at + 2)) ? 3 : 0;
  }
  if (lead < 0xF5U) {
    if ((lead == 0xF0U && second < 0x90U) || (lead == 0xF4U && second >= 0x90U)) return 0;
    return isContinuation(byteAt(at + 2)) && isContinuation(byteAt(at + 3)) ? 4 : 0;
  }
  return 0;
}

inline bool validUtf8(std::string_view text) {
  for (std::size_t at = nextNonAscii(text, 0); at < text.size(); at = nextNonAscii(text, at)) {
    const std::size_t length = sequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Windows-1252 0x80..0x9F as LK8000 maps them (utils/unicode/CP1252.cpp):
// the five bytes Windows leaves undefined become the C1 controls.
inline constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace dravnik::readers::lk8000

// Numbers as LK8000 reads a waypoint's coordinates and altitude
// (readers/lk8000.cc): whether strtod() finds a coordinate in range, and
// whether its own ReadAltitude() takes the altitude.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/lk8000_text.h"

namespace dravnik::readers::lk8000 {

inline int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline char lowered(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool startsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lowered(text[i]) != word[i]) return false;
  }
  return true;
}

// An exponent as strtod() reads it after "e" or "p": a sign and digits, or
// nothing (then the letter is not part of the number). Large values are
// capped: any of them sends the number far out of range or to zero.
inline int exponentAt(std::string_view text, std::size_t& at) {
  std::size_t next = at + 1;
  bool negative = false;
  if (next < text.size() && (text[next] == '+' || text[next] == '-')) {
    negative = text[next] == '-';
    ++next;
  }
  if (next >= text.size() || !isDigit(text[next])) return 0;
  int value = 0;
  for (; next < text.size() && isDigit(text[next]); ++next) {
    if (value < 100000) value = value * 10 + (text[next] - '0');
  }
  at = next;
  return negative ? -value : value;
}

// Whether mantissa * base^exponent is at most limit, exactly. The mantissa
// has at most 15 digits (LK8000 copies at most 15 bytes of a coordinate).
inline bool scaledAtMost(std::uint64_t mantissa, unsigned base, int exponent, std::uint64_t limit) {
  if (mantissa == 0) return true;
  const int maxUp = base == 10 ? 4 : 9;      // base^maxUp > any limit
  const int maxDown = base == 10 ? 17 : 56;  // limit * base^maxDown > any mantissa
  if (exponent >= maxUp) return false;
  if (exponent <= -maxDown) return true;
  std::uint64_t scale = 1;
  for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) scale *= base;
  return exponent >= 0 ? mantissa * scale <= limit : mantissa <= limit * scale;
}

// "0x" that strtod() takes as the start of a hexadecimal number: a hex digit
// follows, or a point and a hex digit.
inline bool hexPrefix(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != '0' || lowered(text[at + 1]) != 'x') return false;
  if (hexValue(text[at + 2]) >= 0) return true;
  return text[at + 2] == '.' && at + 3 < text.size() && hexValue(text[at + 3]) >= 0;
}

// The digits of a strtod() number from text[at]: hexadecimal after "0x".
// Returns false where strtod() would read infinity or a value above limit
// in magnitude. strtod() rounds, but no number of at most 15 bytes lies so
// close above 90 or 180 that it rounds down to them, so the exact value
// decides. A text that is no number reads as 0 and a NaN compares false
// both ways: both pass.
inline bool magnitudeAtMost(std::string_view text, std::size_t at, std::uint64_t limit) {
  const bool hex = hexPrefix(text, at);
  const unsigned base = hex ? 16 : 10;
  if (hex) at += 2;
  std::uint64_t mantissa = 0;
  int exponent = 0;  // in digits of the base
  bool point = false;
  for (; at < text.size(); ++at) {
    const int digit = hex ? hexValue(text[at]) : (isDigit(text[at]) ? text[at] - '0' : -1);
    if (digit >= 0) {
      mantissa = mantissa * base + static_cast<unsigned>(digit);
      if (point) --exponent;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (hex) {
    int binary = exponent * 4;
    if (at < text.size() && lowered(text[at]) == 'p') binary += exponentAt(text, at);
    return scaledAtMost(mantissa, 2, binary, limit);
  }
  if (at < text.size() && lowered(text[at]) == 'e') exponent += exponentAt(text, at);
  return scaledAtMost(mantissa, 10, exponent, limit);
}

// The usual form of a coordinate, digits, a point and digits up to the end:
// 1 when it is at most limit, 0 when above, -1 for any other form. At most
// 15 digits: the whole part cannot overflow.
inline int plainDecimalWithin(std::string_view text, std::size_t at, std::uint64_t limit) {
  std::uint64_t whole = 0;
  for (; at < text.size(); ++at) {
    const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  const std::size_t fraction = at;
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size(); ++at) {
      if (!isDigit(text[at])) return -1;
    }
  }
  if (at != text.size()) return -1;
  if (whole != limit) return whole < limit ? 1 : 0;
  return text.find_first_of("123456789", fraction) == std::string_view::npos ? 1 : 0;
}

// Whether strtod(text) lies within [-limit, limit], as LK8000 checks a
// coordinate (ParseCOMPE.cpp:326-337, the C locale).
inline bool coordinateWithin(std::string_view text, std::uint64_t limit) {
  std::size_t at = 0;
  while (at < text.size() && isAsciiSpace(text[at])) ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  if (const int plain = plainDecimalWithin(text, at, limit); plain >= 0) return plain == 1;
  const std::string_view rest = text.substr(at);
  if (startsWithNoCase(rest, "inf")) return false;
  if (startsWithNoCase(rest, "nan")) return true;
  return magnitudeAtMost(text, at, limit);
}

// Whether digits, a point and digits (the whole part wholeLength long) read
// as 9999 exactly.
inline bool isMinus9999(std::string_view number, std::size_t wholeLength) {
  const std::string_view whole = number.substr(0, wholeLength);
  const std::size_t significant = whole.find_first_not_of('0');
  if (significant == std::string_view::npos || whole.substr(significant) != "9999") return false;
  return number.size() <= wholeLength + 1 ||
         number.find_first_not_of('0', wholeLength + 1) == std::string_view::npos;
}

// ReadAltitude() on LK8000's copy of the altitude: StrToDouble() skips spaces
// and tabs and one "+", then reads "-", digits, "." and digits; an empty
// rest, or anything after the number but m, M, f or F, fails, and so does
// -9999 m (its mark for "no altitude"). No value in feet that fits into the
// copy comes out as -9999 m.
inline bool altitudeReadable(std::string_view copy) {
  std::size_t at = 0;
  while (at < copy.size() && (copy[at] == ' ' || copy[at] == '\t')) ++at;
  if (at < copy.size() && copy[at] == '+') ++at;
  if (at == copy.size()) return false;
  const bool negative = copy[at] == '-';
  if (negative) ++at;
  const std::size_t whole = at;
  const std::size_t wholeEnd = digitsEnd(copy, whole);
  at = wholeEnd;
  if (at < copy.size() && copy[at] == '.') at = digitsEnd(copy, at + 1);
  const char stop = at < copy.size() ? copy[at] : '\0';
  switch (stop) {
    case '\0':
    case 'm':
    case 'M':
      return !negative || !isMinus9999(copy.substr(whole, at - whole), wholeEnd - whole);
    case 'f':
    case 'F':
      return true;
    default:
      return false;
  }
}

}  // namespace dravnik::readers::lk8000

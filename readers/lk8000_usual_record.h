// The usual waypoint record and the usual short line, decided in one pass
// over their bytes, eight at a time (readers/lk8000.cc). The usual record
// holds, one space apart, "W", a name, "A", two coordinates of digits with
// º after them, in Windows-1252 or in UTF-8 alike, date, time, an altitude
// and an ASCII description; a short line is one that LK8000 finds too short
// however it converts it. Anything else goes to the full check, which alone
// knows every other form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "readers/byte_words.h"
#include "readers/padded_text.h"

namespace dravnik::readers::lk8000 {

struct UsualVerdict {
  enum Kind : std::uint8_t { undecided, loaded, tooShort } kind = undecided;
  std::string_view name;  // of a waypoint loaded
};

// Longer lines than kLongest go to the full check.
class UsualRecord : private PaddedLine<256> {
 public:
  using PaddedLine::kLongest;
  // LK8000 refuses lines shorter than this, in bytes of UTF-8.
  static constexpr std::size_t kShortestLine = 65;

  // line: a line of the file, not cut, that begins with "W", read where the
  // records are.
  UsualVerdict check(std::span<const char> line) {
    // No line LK8000 ends within this one grows, converted, beyond its bytes
    // and two more for each above 0x7F. Below 65 that way, the first of them
    // is refused for its length, and none is loaded.
    if (line.size() + 2 * highBytes(line) < kShortestLine) return {UsualVerdict::tooShort, {}};
    // The CR before the LF ends LK8000's line there.
    const std::size_t size = line.size() - (line.back() == '\r' ? 1 : 0);
    if (size < kShortestLine || size > kLongest) return {};
    // A copy followed by zero bytes: every run below ends at the first of
    // them, and no word read reaches past them.
    copy(line.first(size));
    const std::string_view name = loadedName(size);
    return {name.empty() ? UsualVerdict::undecided : UsualVerdict::loaded, name};
  }

 private:
  static constexpr std::size_t kLongestField = 15;
  static constexpr std::size_t kAltitudeRoom = 8;
  // " A ", the first byte lowest.
  static constexpr std::uint64_t kSpacedMarker = 0x204120U;

  // How the coordinates' º is written; the line's other bytes are ASCII.
  enum class Degree : std::uint8_t { unknown, windows1252, utf8 };

  // The bytes above 0x7F in a line shorter than 65 bytes, counted a word at
  // a time: each byte of columns counts its column, and their sum stays
  // below 256.
  static std::size_t highBytes(std::span<const char> line) {
    if (line.size() >= kShortestLine) return 0;
    std::uint64_t columns = 0;
    std::size_t at = 0;
    for (; at + kWordBytes <= line.size(); at += kWordBytes) {
      columns += (readers::wordAt(line.data() + at) & kHighBits) >> 7U;
    }
    if (at < line.size()) columns += (wordFrom(line, at) & kHighBits) >> 7U;
    return byteSum(columns);
  }

  // Each mask below flags the bytes of a word that end a run, a zero byte
  // among them: a run ends at the line's end too. Only its lowest flag is
  // sure (byte_words.h), and runEnd() looks at no other.

  // A space, a control byte or one above 0x7F: what ends a field.
  static std::uint64_t fieldEndBytes(std::uint64_t word) {
    return bytesBelowOrNonAscii(word, 0x21);
  }

  // A control byte or one above 0x7F: what ends an ASCII description.
  static std::uint64_t unprintableBytes(std::uint64_t word) {
    return bytesBelowOrNonAscii(word, 0x20);
  }

  // The name of the waypoint of the usual record in the copy, which LK8000
  // loads; empty for any other line (a loaded name is never empty).
  std::string_view loadedName(std::size_t size) const {
    // "W", one or two spaces, the name and " A ".
    if (byteAt(1) != ' ') return {};
    std::size_t nameStart = 2;
    if (byteAt(2) == ' ') {
      if (byteAt(3) == ' ') return {};
      nameStart = 3;
    }
    const std::size_t nameEnd = runEnd<fieldEndBytes>(nameStart);
    if (byteAt(nameEnd) != ' ' || (wordAt(nameEnd) & 0xFFFFFFU) != kSpacedMarker) return {};
    Degree degree = Degree::unknown;
    const std::size_t longitude = afterCoordinate(nameEnd + 3, 90, 'N', 'S', degree);
    if (longitude == 0) return {};
    const std::size_t date = afterCoordinate(longitude, 180, 'E', 'W', degree);
    if (date == 0) return {};
    // Date and time up to a space each, the time not empty.
    const std::size_t dateEnd = runEnd<fieldEndBytes>(date);
    if (byteAt(dateEnd) != ' ' || byteAt(dateEnd + 1) == ' ') return {};
    const std::size_t timeEnd = runEnd<fieldEndBytes>(dateEnd + 1);
    if (byteAt(timeEnd) != ' ') return {};
    // The altitude, with room after it: digits, a point and digits up to a
    // space. LK8000 reads it without its last byte, which leaves a number
    // all the same, though an empty one where that byte was all.
    const std::size_t altitude = timeEnd + 1;
    if (!isDigit(byteAt(altitude)) || size - altitude < kAltitudeRoom) return {};
    std::size_t altitudeEnd = runEnd<nonDigitBytes>(altitude);
    if (byteAt(altitudeEnd) == '.') altitudeEnd = runEnd<nonDigitBytes>(altitudeEnd + 1);
    if (byteAt(altitudeEnd) != ' ' || altitudeEnd - altitude > kLongestField ||
        altitudeEnd - altitude < 2) {
      return {};
    }
    // An ASCII description to the end, which no white space ends: no byte
    // is trimmed, and the line shorter than 499 bytes has room for it.
    if (runEnd<unprintableBytes>(altitudeEnd + 1) != size || byteAt(size - 1) == ' ') return {};
    return bytesAt(nameStart, nameEnd - nameStart);
  }

  // A coordinate from start in the usual form: digits below limit (90 or
  // 180) with no zero first where there are as many as limit has, a point
  // and digits, at most 15 bytes, then º as degree has it (or sets it), one
  // of the hemispheres and a space. The field after it, or 0 for any other
  // form.
  [[gnu::always_inline]] std::size_t afterCoordinate(std::size_t start, unsigned limit, char north,
                                                     char south, Degree& degree) const {
    const unsigned wholeDigits = limit < 100 ? 2 : 3;
    std::size_t end = runEnd<nonDigitBytes>(start);
    const std::size_t digits = end - start;
    if (digits == wholeDigits) {
      // Below 90: a first digit below 9; below 180: 1 and a digit below 8.
      const unsigned first = byteAt(start) - unsigned{'0'};
      const unsigned second = byteAt(start + 1) - unsigned{'0'};
      if (limit < 100 ? first >= 9 || first == 0 : first != 1 || second >= 8) return 0;
    } else if (digits > wholeDigits) {
      return 0;
    }
    if (byteAt(end) == '.') end = runEnd<nonDigitBytes>(end + 1);
    if (end - start > kLongestField) return 0;
    // º alone is Windows-1252; C2 BA is UTF-8, where the line holds no other
    // bytes above 0x7F.
    std::size_t hemisphere = end + 1;
    Degree found = Degree::windows1252;
    if (byteAt(end) == 0xC2) {
      found = Degree::utf8;
      ++hemisphere;
    }
    if (byteAt(hemisphere - 1) != 0xBA || (degree != Degree::unknown && found != degree)) return 0;
    degree = found;
    const char letter = static_cast<char>(byteAt(hemisphere));
    if ((letter != north && letter != south) || byteAt(hemisphere + 1) != ' ') return 0;
    return hemisphere + 2;
  }
};

}  // namespace dravnik::readers::lk8000

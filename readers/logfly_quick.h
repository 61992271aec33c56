// The usual line read in one pass: a waypoint record of ASCII fields with
// the usual separators, a symbol record, a blank line. It tells what the
// general reading (logfly_expression.h, logfly_formats.h) would find, or
// that the line is unusual and the general reading must look at it. The
// bytes are read as logfly_scan.h reads them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "readers/byte_words.h"
#include "readers/logfly_scan.h"
#include "readers/logfly_units.h"
#include "readers/padded_text.h"

namespace dravnik::readers::logfly {

// ---------------------------------------------------------------------------
// The waypoint record from its first byte, in a padded text: "W", two
// spaces, the name's run and everything the expression asks of what
// follows.

// Whether the line begins as a record: in any text.
inline bool startsRecord(Text text) {
  if (text.size >= kWordBytes && (text.wordAt(0) & 0xFFFFFFU) == 0x202057U) return true;  // "W  "
  return text.size >= 3 && text.at(0) == 'W' && isAsciiSpace(text.at(1)) &&
         isAsciiSpace(text.at(2));
}

// The run of the name's class from text[at]: the first byte outside
// [a-zA-Z0-9_] and the ASCII spaces. Capitals, digits and spaces, those of
// the usual name and of " A " and the degrees after it, go eight at a
// time; from the first other byte on the run goes byte by byte, and the
// texts whose anchor is a letter are looked for there.
inline std::size_t nameRunEnd(Text text, std::size_t at, Marks& marks) {
  for (;; at += kWordBytes) {
    const std::uint64_t word = text.wordAt(at);
    const std::uint64_t ascii = word & kLowBits;
    const std::uint64_t plain = (asciiInRange(ascii, 'A', 'Z') | asciiInRange(ascii, '0', '9') |
                                 asciiInRange(ascii, ' ', ' ')) &
                                ~word;
    if (plain != kHighBits) {
      at += firstFlagged(plain ^ kHighBits);
      break;
    }
  }
  if (text.at(at) == '.') return at;  // as in the usual record
  for (; isWordByte(text.at(at)) || isAsciiSpace(text.at(at)); ++at) noteTextsAt(text, at, marks);
  return at;
}

// Where the run of digits that ends at text[end] begins, not before text[3]:
// the last other byte among the eight before end, where there is one.
inline std::size_t digitsBefore(Text text, std::size_t end) {
  if (end >= 3 + kWordBytes) {
    const std::uint64_t word = text.wordAt(end - kWordBytes);
    const std::uint64_t others = ~(asciiInRange(word & kLowBits, '0', '9') & ~word) & kHighBits;
    if (others != 0) {
      return end - static_cast<std::size_t>(std::countl_zero(others)) / 8;
    }
  }
  while (end > 3 && isDigit(text.at(end - 1))) --end;
  return end;
}

// The units after the name, from the latitude's decimals on; each function
// gives the position after what it reads, or 0.

// \W: a unit that is no word character.
inline std::size_t nonWordEnd(Text text, std::size_t at) {
  const unsigned char byte = text.at(at);
  if (byte < 0x80) return isWord(byte) || at >= text.size ? 0 : at + 1;
  // A byte that begins no sequence is one U+FFFD: so are the degree signs
  // 0xBA and 0xB0 of Windows-1252.
  if (byte < 0xC2 || byte > 0xF4) return at + 1;
  const Sequence sequence = decodeSequence(text.span(), at);
  // Beyond the BMP \W takes the first of two units; the second fails the
  // letter after it.
  return sequence.codePoint >= 0x10000 ? 0 : at + sequence.length;
}
inline std::size_t wideSpaceEnd(Text text, std::size_t at) {
  const Sequence sequence = decodeSequence(text.span(), at);
  return isWideJsSpace(sequence.codePoint) ? at + sequence.length : 0;
}
// \s: one unit of white space.
inline std::size_t spaceEnd(Text text, std::size_t at) {
  const unsigned char byte = text.at(at);
  if (byte == ' ') return at + 1;
  if (byte < 0x80) return isAsciiSpace(byte) ? at + 1 : 0;
  return wideSpaceEnd(text, at);
}
// [N|S] or [E|W].
inline std::size_t hemisphereEnd(Text text, std::size_t at, unsigned char first,
                                 unsigned char second) {
  const unsigned char byte = text.at(at);
  return byte == first || byte == '|' || byte == second ? at + 1 : 0;
}
// \d{least,most}
inline std::size_t digitsEnd(Text text, std::size_t at, std::size_t least, std::size_t most) {
  const std::size_t end = digitsEnd(text, at);
  return end - at >= least && end - at <= most ? end : 0;
}

// (\d+\.?\d*)\s
inline std::size_t altitudeEnd(Text text, std::size_t at) {
  std::size_t end = digitsEnd(text, at);
  if (end == at) return 0;
  if (text.at(end) == '.') end = digitsEnd(text, end + 1);
  return spaceEnd(text, end);
}

// Whether each of the first count bytes of word is ASCII and lies between
// the bytes of low and high at its place (asciiInRange(), a range for each byte).
constexpr bool fits(std::uint64_t word, std::string_view low, std::string_view high,
                    std::size_t count = kWordBytes) {
  const std::uint64_t ascii = word & kLowBits;
  const std::uint64_t flags =
      ((ascii + (kHighBits - wordOf(low))) ^ (ascii + (kLowBits - wordOf(high)))) & ~word;
  const std::uint64_t wanted = lowBytes(kHighBits, count);
  return (flags & wanted) == wanted;
}

// \d{1,2}-\w{3}-\d{2,4}\s\d{2}:\d{2}:\d{2}\s in its usual form, "27-MAR-62
// 00:00:00 " or "12-JUN-2021 08:15:00 ", with the month in capitals and
// plain spaces; 0 where the bytes must be read one by one. Three words hold
// it, each byte in its range.
inline std::size_t usualDateAndTimeEnd(Text text, std::size_t at) {
  if (!fits(text.wordAt(at), "00-AAA-0", "99-ZZZ-9")) return 0;
  const std::uint64_t second = text.wordAt(at + 8);
  const std::uint64_t third = text.wordAt(at + 16);
  if (text.at(at + 9) == ' ') {
    return fits(second, "0 00:00:", "9 99:99:") && fits(third, "00 ", "99 ", 3) ? at + 19 : 0;
  }
  return fits(second, "000 00:0", "999 99:9") && fits(third, "0:00 ", "9:99 ", 5) ? at + 21 : 0;
}

// \d{1,2}-\w{3}-\d{2,4}\s\d{2}:\d{2}:\d{2}\s, byte by byte.
inline std::size_t dateAndTimeEnd(Text text, std::size_t at) {
  std::size_t end = digitsEnd(text, at, 1, 2);
  if (end == 0 || text.at(end) != '-' || !isWordByte(text.at(end + 1)) ||
      !isWordByte(text.at(end + 2)) || !isWordByte(text.at(end + 3)) || text.at(end + 4) != '-') {
    return 0;
  }
  if ((end = digitsEnd(text, end + 5, 2, 4)) == 0 || (end = spaceEnd(text, end)) == 0) return 0;
  for (int field = 0; field < 3; ++field) {
    if (!isDigit(text.at(end)) || !isDigit(text.at(end + 1))) return 0;
    end = field < 2 ? (text.at(end + 2) == ':' ? end + 3 : 0) : spaceEnd(text, end + 2);
    if (end == 0) return 0;
  }
  return end;
}

// Where a record matched: the latitude's and the longitude's digits, each
// as the start of the degrees, the point and the end of the decimals (where
// the \W after them stands).
struct QuickCoordinates {
  std::size_t latitude;
  std::size_t latitudePoint;
  std::size_t latitudeEnd;
  std::size_t longitude;
  std::size_t longitudePoint;
  std::size_t longitudeEnd;
};

// From the latitude's decimals, after its point at text[point], as
// matchAfterLatitudePoint reads them: where the description begins, or 0.
inline std::size_t afterLatitudePoint(Text text, std::size_t point, QuickCoordinates& at) {
  at.latitudePoint = point;
  std::size_t end = at.latitudeEnd = digitsEnd(text, point + 1);
  if ((end = nonWordEnd(text, end)) == 0 || (end = hemisphereEnd(text, end, 'N', 'S')) == 0 ||
      (end = spaceEnd(text, end)) == 0) {
    return 0;
  }
  at.longitude = end;
  at.longitudePoint = end = digitsEnd(text, end);
  if (end == at.longitude || text.at(end) != '.') return 0;
  end = at.longitudeEnd = digitsEnd(text, end + 1);
  if ((end = nonWordEnd(text, end)) == 0 || (end = hemisphereEnd(text, end, 'E', 'W')) == 0 ||
      (end = spaceEnd(text, end)) == 0 || !isDigit(text.at(end))) {
    return 0;
  }
  const std::size_t usualEnd = usualDateAndTimeEnd(text, end);
  end = usualEnd != 0 ? usualEnd : dateAndTimeEnd(text, end);
  return end == 0 ? 0 : altitudeEnd(text, end);
}

// ---------------------------------------------------------------------------

enum class Quick : std::uint8_t { unsure, noMatch, matched };

inline Quick sure(const Marks& marks, Quick quick) {
  return marks.commas < 14 ? quick : Quick::unsure;  // readOzi's fields: the general reading
}

// A match holds the time's colons: a line without a colon matches nowhere,
// and a W that may begin a match counts only where one follows.

// A line that is no record (startsRecord): its marks, and whether a match
// may begin in it.
inline Quick readOtherLine(Text text, Marks& marks) {
  scanBack(text, 0, false, marks);
  return marks.colon && startsFrom(text, 0) ? Quick::unsure : sure(marks, Quick::noMatch);
}

// A record: its marks and, where it matched, its coordinates; unsure where
// the general reading must decide. The record is copied into the buffer,
// padded, where it has to be read.
//
// Where matchFirst (the last record matched), the expression is followed
// first, and where it matches,
// only the description is scanned: what lies before it holds commas only as
// the \W after a number, and a text of another format only in the name's
// run (logfly_expression.h). Else the record is scanned first from its end
// back to its last colon (which ends the time where the record matches);
// without a colon it matches nowhere. "W" and the spaces before the name
// hold neither comma nor text.
[[gnu::always_inline]] inline Quick readRecordQuickly(std::span<const char> bytes,
                                                      TextBuffer& buffer, bool matchFirst,
                                                      Marks& marks, QuickCoordinates& at) {
  Text text{bytes.data(), bytes.size()};
  std::size_t scanned = text.size;  // [scanned, size) has been scanned
  if (!matchFirst) {
    scanned = scanBack(text, 3, true, marks);
    if (!marks.colon) return sure(marks, Quick::noMatch);
  }
  text = padded(buffer, bytes);
  const std::size_t runEnd = nameRunEnd(text, 3, marks);
  if (text.at(runEnd) == '.') {
    // The latitude's degrees, after "\sA\s", with a name of two units or more.
    const std::size_t digits = digitsBefore(text, runEnd);
    const auto marker = [&text](std::size_t end) {               // "\sA\s" before text[end]
      return (text.wordAt(end - 3) & 0xFFFFFFU) == 0x204120U ||  // " A "
             (isAsciiSpace(text.at(end - 1)) && text.at(end - 2) == 'A' &&
              isAsciiSpace(text.at(end - 3)));
    };
    if (digits != runEnd && digits >= 8 && marker(digits)) {
      const std::size_t rest = afterLatitudePoint(text, runEnd, at);
      if (rest != 0) {
        at.latitude = digits;
        // Both signs lie before what was scanned: the last colon comes after
        // the date that follows them.
        marks.commas += (text.at(at.latitudeEnd) == ',' ? 1U : 0U) +
                        (text.at(at.longitudeEnd) == ',' ? 1U : 0U);
        scanForward(text, rest, scanned, marks);
        return sure(marks, Quick::matched);
      }
    }
  } else if (text.at(runEnd) >= 0x80 && wideSpaceEnd(text, runEnd) != 0) {
    return Quick::unsure;  // a wide space, in the run
  }
  // No match starts in the first run; a later W may begin one.
  if (matchFirst) {
    scanBack(text, runEnd, false, marks);
  } else {
    scanForward(text, runEnd, scanned, marks);
  }
  return marks.colon && startsFrom(text, runEnd) ? Quick::unsure : sure(marks, Quick::noMatch);
}

// The last line read quickly that is no record and matched nowhere, with
// its marks: CompeGPS writes the same symbol record after most waypoints.
class OtherLineMemo {
 public:
  static constexpr std::size_t kLongest = 128;

  bool recalls(std::span<const char> bytes) const {
    return bytes.size() == size_ && sameBytes(bytes_.data(), bytes.data(), size_);
  }
  const Marks& marks() const { return marks_; }
  void keep(Text text, const Marks& marks) {
    if (text.size > kLongest) return;
    std::memcpy(bytes_.data(), text.bytes, text.size);
    size_ = text.size;
    marks_ = marks;
  }

 private:
  std::array<char, kLongest> bytes_{};
  std::size_t size_ = kLongest + 1;  // none kept
  Marks marks_;
};

}  // namespace dravnik::readers::logfly

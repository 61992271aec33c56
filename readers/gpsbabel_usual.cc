// The shortcuts for the usual lines (gpsbabel_usual.h), and the reading of
// the lines they may take: by them where they can tell, else by the record
// walk of gpsbabel_records.cc.
//
// The bytes are looked at eight at a time as 64-bit words, the first byte
// lowest whatever the machine's byte order; no word read reaches past the
// line. Each test of a word marks a byte by its high bit.
#include "readers/gpsbabel_usual.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "readers/byte_words.h"
#include "readers/gpsbabel_reading.h"
#include "readers/program_reading.h"

namespace dravnik::readers::gpsbabel {
namespace usual {
namespace {

// The functions below are inline on purpose, though local: GCC weighs the
// word, and without it leaves some of them calls on the usual line.

// The high bit set in the lowest byte of the word below the space, perhaps
// in bytes above it too, and in none where no byte is below the space; the
// other bits as they fall.
constexpr std::uint64_t belowSpace(std::uint64_t word) { return (word - kOnes * ' ') & ~word; }

// Whether no byte of p[from, to) is below the space. Reads whole words only,
// and so may read bytes before from: to is at least 8.
inline bool printable(const char* p, std::size_t from, std::size_t to) {
  std::uint64_t below = belowSpace(wordAt(p + to - 8));
  for (; from + 8 < to; from += 8) below |= belowSpace(wordAt(p + from));
  return (below & kHighBits) == 0;
}

// What a byte after a coordinate's number is to the shortcut.
enum class Tail : std::uint8_t { unsure, passed, space, hemisphere };

constexpr std::array<Tail, 256> kTails = [] {
  std::array<Tail, 256> tails{};
  tails.fill(Tail::passed);
  std::fill_n(tails.begin(), ' ', Tail::unsure);  // the control bytes
  for (const char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', ','}) {
    tails[static_cast<unsigned char>(c)] = Tail::unsure;
  }
  for (const char c : {'N', 'S', 'E', 'W', 'n', 's', 'e', 'w'}) {
    tails[static_cast<unsigned char>(c)] = Tail::hemisphere;
  }
  tails[' '] = Tail::space;
  return tails;
}();

constexpr Tail tailOf(char c) { return kTails[static_cast<unsigned char>(c)]; }

// The first byte after the number at p[at] (at + 8 <= size) where it is a
// plain decimal: one to integerDigits digits, and a point and digits, or
// none; 0 where it is not, or where its digits reach the last eight bytes
// of the line.
inline std::size_t numberEnd(const char* p, std::size_t at, std::size_t size,
                             std::size_t integerDigits) {
  std::uint64_t flags = nonDigitBytes(wordAt(p + at));
  const std::size_t digits = firstFlagged(flags);  // 8 where all are
  if (digits - 1 >= integerDigits) return 0;       // none, or too many
  const std::size_t next = at + digits;
  if (p[next] != '.') return next;
  // The fraction's digits: those left in the word, and on from there. The
  // digits and the point before them carry nothing into their flags.
  flags >>= 8 * digits + 8;
  if (flags != 0) return next + 1 + firstFlagged(flags);
  // Past the word: most often ten decimals, as CompeGPS writes them. The
  // first two stand in the word, the next eight in the one before the byte
  // after them.
  const std::size_t tenDecimals = next + 11;
  if (tenDecimals < size && nonDigitBytes(wordAt(p + tenDecimals - 8)) == 0 &&
      !isDigit(p[tenDecimals])) {
    return tenDecimals;
  }
  for (std::size_t word = at + 8; word + 8 <= size; word += 8) {
    flags = nonDigitBytes(wordAt(p + word));
    if (flags != 0) return word + firstFlagged(flags);
  }
  return 0;
}

// The end of a coordinate field (the space after it, or end) from next, the
// first byte after its number, on: bytes that are no digit, point, comma,
// letter N S E W or control byte, and at most one such letter last; 0 where
// the field goes on otherwise.
inline std::size_t tailEnd(const char* p, std::size_t next, std::size_t end) {
  for (; next < end; ++next) {
    switch (tailOf(p[next])) {
      case Tail::passed:
        continue;
      case Tail::space:
        return next;
      case Tail::hemisphere:
        return next + 1 == end || p[next + 1] == ' ' ? next + 1 : 0;
      case Tail::unsure:
        return 0;
    }
  }
  return end;
}

// Whether a degree sign and a letter stand at next, the field's end after
// them.
inline bool usualTail(const char* p, std::size_t next, std::size_t end) {
  return next + 2 <= end && tailOf(p[next]) == Tail::passed &&
         tailOf(p[next + 1]) == Tail::hemisphere && (next + 2 == end || p[next + 2] == ' ');
}

// GPSBabel keeps every latitude of two digits and longitude of three that is
// a plain decimal: a number from 360 on it reads as degrees and minutes run
// together (999 as 9° 99'), and it folds the rest into ±90° and ±180°. Only
// bytes that start no number and name no axis may follow the number, so that
// no other part joins it.
inline bool isPlainWaypoint(const char* p, std::size_t size) {
  if (p[2] != ' ' || static_cast<unsigned char>(p[3]) <= ' ') return false;
  const std::size_t end = size - (p[size - 1] == '\r' ? 1 : 0);
  // The latitude's column: after the name and "A", or after "A" alone. The
  // name's search shows that no byte of it is below the space.
  std::size_t at = 5;
  if (p[3] != 'A' || p[4] != ' ') {
    std::uint64_t flags = bytesBelow(wordAt(p + 3), ' ' + 1);
    at = 3;
    if (flags == 0) {
      flags = bytesBelow(wordAt(p + 11), ' ' + 1);
      if (flags == 0) return false;
      at = 11;
    }
    at += firstFlagged(flags);
    if (p[at] != ' ' || static_cast<unsigned char>(p[at + 1]) <= ' ' || p[at + 2] != ' ') {
      return false;
    }
    at += 3;
  }
  std::size_t next = numberEnd(p, at, size, 2);
  if (next == 0) return false;
  next = usualTail(p, next, end) ? next + 2 : tailEnd(p, next, end);
  if (next == 0) return false;
  if (next == end) return true;  // no longitude: 0
  if (next + 9 > size) return false;
  next = numberEnd(p, next + 1, size, 3);
  if (next == 0) return false;
  next = usualTail(p, next, end) ? next + 2 : tailEnd(p, next, end);
  // After the longitude's space, the rest.
  return next != 0 && (next == end || printable(p, next + 1, end));
}

}  // namespace

bool changesNothing(const char* p, std::size_t size, bool haveWaypoint) {
  const char first = p[0];
  const bool quiet = first == 'w'
                         ? haveWaypoint
                         : static_cast<unsigned char>(first) > ' ' && first != 'G' &&
                               first != 'U' && first != 'R' && first != 'W' && first != 'T';
  return quiet && printable(p, 0, size - (p[size - 1] == '\r' ? 1 : 0));
}

// The same check as the reading makes it, inline there.
bool loadsPlainly(const char* p, std::size_t size) { return isPlainWaypoint(p, size); }

}  // namespace usual

// A waypoint record on its own line, plainly loaded or read in full.
void Reading::readWaypointLine(const Line& line) {
  if (shortcuts_ == Shortcuts::all &&
      usual::isPlainWaypoint(line.bytes.data(), line.bytes.size())) {
    haveWaypoint_ = true;
    ++outcome_.loaded;
  } else {
    readLine(line);
  }
}

// Any other line: a record that changes nothing, or one read in full. The
// last line that changed nothing is kept, and a line the same as it changes
// nothing again: a file's symbol records mostly repeat one line. Whether a
// line changes nothing depends on its bytes alone once a waypoint has been
// read, and before that no "w" record changes nothing.
void Reading::readOtherLine(const Line& line) {
  const char* const bytes = line.bytes.data();
  const std::size_t size = line.bytes.size();
  if (size == quietSize_ && sameBytes(bytes, quietLine_.data(), size)) return;
  if (!usual::changesNothing(bytes, size, haveWaypoint_)) {
    readLine(line);
  } else if (size <= quietLine_.size()) {
    std::copy_n(bytes, size, quietLine_.data());
    quietSize_ = size;
  }
}

}  // namespace dravnik::readers::gpsbabel

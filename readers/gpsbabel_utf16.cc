// GPSBabel's reading of a file as UTF-16: its units decoded to UTF-8, line
// by line, each line's text read as a record as the byte reading reads it.
#include "readers/gpsbabel_utf16.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "readers/gpsbabel_reading.h"

namespace dravnik::readers::gpsbabel {

void Utf16Text::append(char32_t code) {
  std::array<char, 4> utf8{};
  std::size_t size = 0;
  if (code < 0x80) {
    utf8[size++] = static_cast<char>(code);
  } else if (code < 0x800) {
    utf8[size++] = static_cast<char>(0xC0 | (code >> 6));
    utf8[size++] = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    utf8[size++] = static_cast<char>(0xE0 | (code >> 12));
    utf8[size++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    utf8[size++] = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    utf8[size++] = static_cast<char>(0xF0 | (code >> 18));
    utf8[size++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    utf8[size++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    utf8[size++] = static_cast<char>(0x80 | (code & 0x3F));
  }
  length += size;
  const std::size_t room = text.capacity() - text.size();
  if (size > room) cut = true;
  text.insert(text.end(), utf8.begin(),
              utf8.begin() + static_cast<std::ptrdiff_t>(std::min(size, room)));
}

namespace {

// The character of a surrogate pair: high from 0xD800 to 0xDBFF, low from
// 0xDC00 to 0xDFFF, so that no step goes below 0.
char32_t surrogatePair(char16_t high, char16_t low) {
  const std::uint32_t highBits = std::uint32_t{high} - 0xD800U;
  const std::uint32_t lowBits = std::uint32_t{low} - 0xDC00U;
  return static_cast<char32_t>(0x10000U + (highBits << 10U) + lowBits);
}

}  // namespace

void Reading::readUtf16(const Line& line, std::size_t from) {
  Utf16Text& utf16 = *utf16_;
  utf16.last.hold(line);
  if (isWaypointRecord(line) && !utf16.recordPending) {
    utf16.record.hold(line);
    utf16.recordPending = true;
  }
  const std::span<const char> bytes = line.bytes;
  for (std::size_t at = from; at < bytes.size() && state_ == State::reading; ++at) {
    readUtf16Byte(static_cast<unsigned char>(bytes[at]), line);
  }
  if (state_ != State::reading) return;
  if (line.length > bytes.size()) skipUnseen(line.length - bytes.size());
  if (line.lineFeed) readUtf16Byte('\n', line);
}

// Bytes of a long line that the reading does not see: taken for ordinary
// characters of the line.
void Reading::skipUnseen(std::uint64_t count) {
  Utf16Text& utf16 = *utf16_;
  const bool odd = ((count + (utf16.firstByte >= 0 ? 1 : 0)) % 2) != 0;
  utf16.firstByte = odd ? 'x' : -1;
  utf16.waiting = Utf16Text::Waiting::nothing;
  utf16.cut = true;
  utf16.open = true;
}

void Reading::readUtf16Byte(unsigned char byte, const Line& line) {
  Utf16Text& utf16 = *utf16_;
  if (utf16.firstByte < 0) {
    utf16.firstByte = byte;
    if (!utf16.open) startUtf16Line(line);
    return;
  }
  const auto first = static_cast<unsigned>(utf16.firstByte);
  utf16.firstByte = -1;
  const auto unit =
      static_cast<char16_t>(utf16.bigEndian ? (first << 8) | byte : (unsigned{byte} << 8) | first);
  readUnit(unit, line);
}

void Reading::startUtf16Line(const Line& line) {
  Utf16Text& utf16 = *utf16_;
  utf16.open = true;
  // A line begins after the pending record's file line: no waypoint began there.
  if (utf16.recordPending && line.number > utf16.record.number) {
    utf16.recordPending = false;
    noteDrop(outcome_, utf16.record.view(), kReadAsUtf16);
  }
  if (utf16.start.number != line.number) utf16.start.hold(line);
}

void Reading::readUnit(char16_t unit, const Line& line) {
  Utf16Text& utf16 = *utf16_;
  const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
  switch (utf16.waiting) {
    case Utf16Text::Waiting::lineFeed:
      utf16.waiting = Utf16Text::Waiting::nothing;
      if (unit != u'\n') {
        fail(line, kUtf16);
        return;
      }
      endUtf16Line();
      return;
    case Utf16Text::Waiting::lowSurrogate:
      utf16.waiting = Utf16Text::Waiting::nothing;
      if (!low) {
        fail(line, kUtf16);
        return;
      }
      utf16.append(surrogatePair(utf16.highSurrogate, unit));
      return;
    case Utf16Text::Waiting::nothing:
      break;
  }
  if (unit == 0) {
    // GPSBabel takes a null character for the end of the file where a
    // line would begin, and for the end of the line elsewhere.
    if (utf16.length == 0) {
      stopUtf16();
    } else {
      endUtf16Line();
    }
  } else if (unit == u'\r') {
    utf16.waiting = Utf16Text::Waiting::lineFeed;
  } else if (unit == u'\n') {
    endUtf16Line();
  } else if (low) {
    fail(line, kUtf16);
  } else if (unit >= 0xD800 && unit <= 0xDBFF) {
    utf16.highSurrogate = unit;
    utf16.waiting = Utf16Text::Waiting::lowSurrogate;
  } else {
    utf16.append(unit);
  }
}

void Reading::endUtf16Line() {
  Utf16Text& utf16 = *utf16_;
  const Line where = utf16.start.view();
  const Record record = readRecord({utf16.text.data(), utf16.text.size()}, utf16.cut, where);
  if (record == Record::waypoint && utf16.recordPending &&
      utf16.record.number == utf16.start.number) {
    utf16.recordPending = false;
  }
  utf16.clearLine();
}

void Reading::stopUtf16() {
  state_ = State::stopped;
  if (utf16_->recordPending) {
    utf16_->recordPending = false;
    noteDrop(outcome_, utf16_->record.view(), kStopped);
  }
}

// The end of the file: a unit, a line end or a surrogate pair left
// unfinished is an error; a line without its end is read.
void Reading::endUtf16() {
  Utf16Text& utf16 = *utf16_;
  if (utf16.firstByte >= 0 || utf16.waiting != Utf16Text::Waiting::nothing) {
    fail(utf16.last.view(), kUtf16);
    return;
  }
  if (utf16.length > 0) endUtf16Line();
}

}  // namespace dravnik::readers::gpsbabel

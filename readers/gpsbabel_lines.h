// How GPSBabel's reading sees the bytes of a file line: where its lines and
// their text end, its blanks, and a line kept for a drop noted later.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "readers/byte_words.h"
#include "readers/program_reading.h"
#include "readers/readers.h"

namespace dravnik::readers::gpsbabel {

constexpr bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

inline std::string_view trimFront(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  return text.substr(at);
}

inline std::string_view trimBack(std::string_view text) {
  std::size_t size = text.size();
  while (size > 0 && isBlank(text[size - 1])) --size;
  return text.substr(0, size);
}

// The first byte from at on that is 0x1A or below (where a line or its text
// may end), or bytes.size(): eight bytes at a step.
inline std::size_t findControl(std::span<const char> bytes, std::size_t at) {
  const auto below = [&](std::size_t from) {
    return bytesBelow(wordAt(bytes.data() + from), 0x1B);
  };
  for (; at + 2 * kWordBytes <= bytes.size(); at += 2 * kWordBytes) {
    if ((below(at) | below(at + kWordBytes)) != 0) break;
  }
  for (; at + kWordBytes <= bytes.size(); at += kWordBytes) {
    const std::uint64_t flags = below(at);
    if (flags != 0) return at + firstFlagged(flags);
  }
  for (; at < bytes.size(); ++at) {
    if (static_cast<unsigned char>(bytes[at]) <= 0x1A) return at;
  }
  return at;
}

inline bool isWaypointRecord(const Line& line) {
  return line.bytes.size() >= 2 && line.bytes[0] == 'W' && line.bytes[1] == ' ';
}

// The first space from at on, or text.size(): the fields before a waypoint's
// coordinates are short.
inline std::size_t findSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] != ' ') ++at;
  return at;
}

// The latitude and longitude fields of a waypoint record's fields (the text

// A file line's first bytes, kept for a drop noted after the reading has
// passed the line.
struct HeldLine {
  std::array<char, Drop::kShownBytes + 1> bytes{};
  std::size_t size = 0;
  std::uint64_t length = 0;
  std::uint64_t number = 0;

  void hold(const Line& line) {
    size = std::min(line.bytes.size(), bytes.size());
    std::copy_n(line.bytes.data(), size, bytes.data());
    length = line.length;
    number = line.number;
  }
  Line view() const { return Line{{bytes.data(), size}, length, true, number}; }
};

}  // namespace dravnik::readers::gpsbabel

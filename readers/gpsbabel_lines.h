// How GPSBabel's reading sees the bytes of a file line: where its lines and
// their text end, its blanks, and a line kept for a drop noted later.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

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
// may end), or bytes.size(): eight bytes at a step where the machine is
// little-endian.
inline std::size_t findControl(std::span<const char> bytes, std::size_t at) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    // The lowest flag marks the first byte below 0x1B; flags above it may be
    // false.
    const auto below = [&](std::size_t from) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + from, sizeof word);
      return (word - kOnes * 0x1B) & ~word & kHighs;
    };
    for (; at + 16 <= bytes.size(); at += 16) {
      if ((below(at) | below(at + 8)) != 0) break;
    }
    for (; at + 8 <= bytes.size(); at += 8) {
      const std::uint64_t flags = below(at);
      if (flags != 0) return at + static_cast<std::size_t>(std::countr_zero(flags) / 8);
    }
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

// A line's bytes copied with zero bytes after them, so that a word can be
// read from any position up to the line's end: a run of bytes read a word at
// a time (byte_words.h) then needs no bound, as the zeros end it. A zero within
// the line is told from the end by its position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "readers/byte_words.h"

namespace dravnik::readers {

inline constexpr std::size_t kPadding = 16;

// Room for a line of up to kLongest bytes and its padding.
template <std::size_t kLongest>
using PaddedBuffer = std::array<char, kLongest + kPadding>;

// Where the run from padded[at] ends, in padded bytes: the first byte that
// ends flags. ends must flag a zero byte, so that the run ends in the padding
// at the latest.
template <std::uint64_t (*ends)(std::uint64_t)>
std::size_t runEnd(const char* padded, std::size_t at) {
  for (;; at += kWordBytes) {
    const std::uint64_t flags = ends(wordAt(padded + at));
    if (flags != 0) return at + firstFlagged(flags);
  }
}

// A line's bytes, padded or not: a padded text holds kPadding zero bytes
// after its end.
struct Text {
  const char* bytes;
  std::size_t size;

  // Any byte of a padded text; of another, those before its end.
  unsigned char at(std::size_t i) const { return static_cast<unsigned char>(bytes[i]); }
  // Any byte, 0 past the end.
  unsigned char byteAt(std::size_t i) const { return i < size ? at(i) : 0; }
  // Of a padded text, from any byte before its end.
  std::uint64_t wordAt(std::size_t i) const { return readers::wordAt(bytes + i); }
  std::span<const char> span() const { return {bytes, size}; }
  bool holdsAt(std::size_t i, std::string_view text) const {
    return size - i >= text.size() && std::memcmp(bytes + i, text.data(), text.size()) == 0;
  }
};

// The bytes copied into buffer, padded; they fit in it with the padding.
template <std::size_t kRoom>
Text padded(std::array<char, kRoom>& buffer, std::span<const char> bytes) {
  static_assert(kRoom >= kPadding);
  std::memcpy(buffer.data(), bytes.data(), bytes.size());
  std::memset(buffer.data() + bytes.size(), 0, kPadding);
  return {buffer.data(), bytes.size()};
}

// The padded copy of a line of up to kLongest bytes that a one-pass check
// keeps as a member and reads by position.
template <std::size_t kLongestLine>
class PaddedLine {
 public:
  static constexpr std::size_t kLongest = kLongestLine;

 protected:
  void copy(std::span<const char> bytes) { padded(bytes_, bytes); }
  // Any byte up to the padding's end.
  unsigned char byteAt(std::size_t index) const {
    return static_cast<unsigned char>(bytes_[index]);
  }
  // From any byte up to the copy's end.
  std::uint64_t wordAt(std::size_t index) const { return readers::wordAt(bytes_.data() + index); }
  template <std::uint64_t (*ends)(std::uint64_t)>
  std::size_t runEnd(std::size_t index) const {
    return readers::runEnd<ends>(bytes_.data(), index);
  }
  std::string_view bytesAt(std::size_t index, std::size_t count) const {
    return {bytes_.data() + index, count};
  }

 private:
  PaddedBuffer<kLongest> bytes_{};
};

}  // namespace dravnik::readers

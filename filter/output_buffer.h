// Collects output lines and hands them to the sink in large blocks, writing
// every line end as CR LF whatever the platform.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "filter/byte_block.h"
#include "filter/core_isa.h"
#include "filter/filter.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

class OutputBuffer {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

  explicit OutputBuffer(ByteSink& sink, std::size_t blockSize = kBlockSize);

  // text is in its in-memory form: each '\n' goes out as CR LF.
  void put(std::string_view text);
  // Room for a line of up to size characters composed straight into the
  // block, flushing first when the block lacks it. Empty when a write has
  // failed or the line could not fit a block.
  // Inline, as is commitLine(): they are called for every waypoint record.
  std::span<char> roomForLine(std::size_t size) {
    const std::size_t needed = size + kMostTrailingLineEnds;  // each may gain its CR
    if (needed > buffer_.size() - used_ && !makeRoomFor(needed)) return {};
    return {buffer_.data() + used_, size};
  }
  // The first length characters of roomForLine() are output. They are in
  // their in-memory form with any line ends, at most two, at their end (a
  // composed waypoint line); those are widened to CR LF in place.
  void commitLine(std::size_t length) {
    char* const text = buffer_.data() + used_;
    const bool lineEnd = length >= 1 && text[length - 1] == '\n';
    const bool twoLineEnds = lineEnd && length >= 2 && text[length - 2] == '\n';
    assert(std::memchr(text, '\n', length - lineEnd - twoLineEnds) == nullptr);
    static constexpr char kCrLfTwice[] = {'\r', '\n', '\r', '\n'};
    if (twoLineEnds) {
      std::memcpy(text + length - 2, kCrLfTwice, 4);
      used_ += length + 2;
    } else if (lineEnd) {
      std::memcpy(text + length - 1, kCrLfTwice, 2);
      used_ += length + 1;
    } else {
      used_ += length;
    }
  }
  // A whole line in its in-memory form: its one '\n', if any, is its last
  // byte. Spares put() the search for line ends.
  void putLine(std::string_view line) {
    const std::span<char> room = roomForLine(line.size());
    if (room.empty()) {
      put(line);
      return;
    }
    std::memcpy(room.data(), line.data(), line.size());
    commitLine(line.size());
  }
  // Hands everything held to the sink; false once any write has failed.
  bool flush();
  // The bytes put so far, each line end as its CR LF: those handed to the
  // sink and those still held.
  std::uint64_t bytesPut() const { return bytesFlushed_ + used_; }
  // False once a write has failed, or the block could not be had, or the
  // output was abandoned.
  bool failed() const { return failed_; }
  // Nothing more is written: the run cannot be completed.
  void abandon() { failed_ = true; }

 private:
  // A composed waypoint line ends in its source line's line end, carried by
  // the altitude, and the one that -c appends, and holds none before them.
  static constexpr std::size_t kMostTrailingLineEnds = 2;

  // Flushes for roomForLine(); false when needed could not fit a block.
  bool makeRoomFor(std::size_t needed);

  ByteSink& sink_;
  // Not cleared when made: a short output touches only the pages it fills.
  ByteBlock buffer_;
  std::size_t used_ = 0;
  std::uint64_t bytesFlushed_ = 0;
  bool failed_ = false;
};

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

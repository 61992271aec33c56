// Splits a byte stream into lines with the conventions of Windows text files,
// without translating anything else: CR LF and a lone LF end a line, a lone CR
// is an ordinary byte, and the byte 0x1A ends the input.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

#include "filter/filter.h"

namespace dravnik {

class LineReader {
 public:
  // Large blocks keep the number of read calls low; the buffer grows beyond
  // a block only to hold a longer line whole.
  static constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

  enum class Status { line, ended, failed };

  explicit LineReader(ByteSource& source, std::size_t blockSize = kBlockSize);

  // On Status::line, line is the next line in its in-memory form: it ends in
  // one '\n' when it had a line end (CR LF already folded), and not otherwise
  // (the last line of the input). Its bytes may be changed; they stay valid
  // until the next call. A partly read line is dropped when a read fails.
  Status next(std::span<char>& line) {
    // Most lines lie whole in the buffer: this test is inlined in the caller.
    return takeCompleteLine(line) ? Status::line : nextAfterFilling(line);
  }

 private:
  // Takes the next line when its line end is in the buffer already.
  bool takeCompleteLine(std::span<char>& line) {
    char* const base = buffer_.data();
    auto* lineFeed = static_cast<char*>(std::memchr(base + scanned_, '\n', end_ - scanned_));
    if (lineFeed == nullptr) {
      scanned_ = end_;
      return false;
    }
    const auto lineFeedAt = static_cast<std::size_t>(lineFeed - base);
    std::size_t length = lineFeedAt + 1 - begin_;
    if (lineFeedAt > begin_ && base[lineFeedAt - 1] == '\r') {
      base[lineFeedAt - 1] = '\n';
      --length;
    }
    line = {base + begin_, length};
    begin_ = scanned_ = lineFeedAt + 1;
    return true;
  }
  Status nextAfterFilling(std::span<char>& line);
  // Reads one more block behind the unread bytes; false when nothing more
  // can come (the input ended or a read failed).
  bool fill();
  void makeRoomForBlock();

  ByteSource& source_;
  const std::size_t blockSize_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;    // first byte of the next line
  std::size_t scanned_ = 0;  // bytes before this hold no line end
  std::size_t end_ = 0;      // end of the bytes read
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace dravnik

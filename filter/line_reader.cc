#include "filter/line_reader.h"

#include <algorithm>
#include <cstring>

namespace dravnik {
namespace {

constexpr char kEndOfFileMark = 0x1A;

}  // namespace

LineReader::LineReader(ByteSource& source, std::size_t blockSize)
    : source_(source), blockSize_(blockSize), buffer_(blockSize) {}

LineReader::Status LineReader::nextAfterFilling(std::span<char>& line) {
  for (;;) {
    if (!fill()) {
      if (failed_) return Status::failed;
      if (begin_ == end_) return Status::ended;
      line = {buffer_.data() + begin_, end_ - begin_};
      begin_ = scanned_ = end_;
      return Status::line;
    }
    if (takeCompleteLine(line)) return Status::line;
  }
}

bool LineReader::fill() {
  if (ended_ || failed_) return false;
  makeRoomForBlock();
  const std::span<char> room(buffer_.data() + end_, buffer_.size() - end_);
  const ByteSource::Result result = source_.read(room);
  if (result.failed) {
    failed_ = true;
    return false;
  }
  if (result.count == 0) {
    ended_ = true;
    return false;
  }
  const void* mark = std::memchr(room.data(), kEndOfFileMark, result.count);
  if (mark != nullptr) {
    end_ += static_cast<std::size_t>(static_cast<const char*>(mark) - room.data());
    ended_ = true;
  } else {
    end_ += result.count;
  }
  return true;
}

void LineReader::makeRoomForBlock() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() - end_ < std::max<std::size_t>(blockSize_ / 2, 1)) {
    buffer_.resize(std::max(buffer_.size() * 2, end_ + blockSize_));
  }
}

}  // namespace dravnik

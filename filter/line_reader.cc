#include "filter/line_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
// The buffer holds two blocks, so that a block can be read behind any line
// shorter than a block without moving or growing it. The padding behind it
// lets the scanning look at whole steps of bytes.
LineReader::LineReader(std::size_t blockSize)
    : blockSize_(std::max<std::size_t>(blockSize, 2)),
      buffer_(2 * blockSize_ + scan::kPadding),
      failed_(buffer_.size() == 0) {}

LineReader::Status LineReader::nextAfterFilling(std::span<char>& line) {
  if (inPieces_) return nextPiece(line);
  // next() has found no complete line in the buffer.
  if (at_.end - at_.begin >= blockSize_) {
    line = {buffer_.data() + at_.begin, at_.end - at_.begin};
    return Status::longLineStart;
  }
  return lastLineOrWait(line);
}

LineReader::Status LineReader::readWholeLine(std::span<char>& line) {
  if (takeCompleteLine(line)) return Status::line;
  return lastLineOrWait(line);
}

LineReader::Status LineReader::lastLineOrWait(std::span<char>& line) {
  if (failed_) return Status::failed;
  if (!ended_) return Status::needsInput;
  if (at_.begin == at_.end) return Status::ended;
  line = {buffer_.data() + at_.begin, at_.end - at_.begin};
  at_.begin = at_.end;
  return Status::line;
}

void LineReader::takeFirstPiece(std::span<char>& piece) {
  takeUpToEnd(piece);
  inPieces_ = true;
}

LineReader::Status LineReader::nextPiece(std::span<char>& piece) {
  if (takeCompleteLine(piece)) {
    inPieces_ = false;
    return Status::piece;
  }
  const bool onlyHeldBackCr = at_.end - at_.begin == 1 && buffer_.data()[at_.begin] == '\r';
  if (at_.end > at_.begin && !onlyHeldBackCr) {
    takeUpToEnd(piece);
    return Status::piece;
  }
  if (failed_) return Status::failed;
  if (!ended_) return Status::needsInput;
  inPieces_ = false;
  if (at_.begin == at_.end) return Status::ended;
  takeUpToEnd(piece);
  return Status::piece;
}

void LineReader::takeUpToEnd(std::span<char>& piece) {
  std::size_t length = at_.end - at_.begin;
  if (!ended_ && length > 0 && buffer_.data()[at_.end - 1] == '\r') --length;
  piece = {buffer_.data() + at_.begin, length};
  at_.begin += length;
}

std::span<char> LineReader::room() {
  if (!wantsInput() || !makeRoomForBlock()) return {};
  return {buffer_.data() + at_.end, buffer_.size() - scan::kPadding - at_.end};
}

void LineReader::commit(std::size_t count) {
  char* const bytes = buffer_.data() + at_.end;
  const void* mark = std::memchr(bytes, kEndOfFileMark, count);
  const std::size_t beforeMark =
      mark != nullptr ? static_cast<std::size_t>(static_cast<const char*>(mark) - bytes) : count;
  at_.end += beforeMark;
  bytesCommitted_ += beforeMark;
  if (mark != nullptr) ended_ = true;
}

bool LineReader::makeRoomForBlock() {
  // Only called once every line end read so far has been taken.
  assert(at_.lineFeeds == 0 && at_.scanned == at_.end);
  if (at_.begin > 0) {
    std::memmove(buffer_.data(), buffer_.data() + at_.begin, at_.end - at_.begin);
    at_.end -= at_.begin;
    at_.begin = 0;
    at_.window = at_.scanned = at_.end;
  }
  const std::size_t capacity = buffer_.size() - scan::kPadding;
  if (capacity - at_.end >= blockSize_ / 2) return true;
  if (buffer_.resize(std::max(2 * capacity, at_.end + blockSize_) + scan::kPadding)) return true;
  // The line does not fit the memory the process may use.
  failed_ = true;
  return false;
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

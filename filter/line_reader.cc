#include "filter/line_reader.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace {

constexpr char kEndOfFileMark = 0x1A;

}  // namespace

// The buffer holds two blocks, so that a block can be read behind any line
// shorter than a block without moving or growing it. The padding behind it
// lets the scanning look at whole steps of bytes.
LineReader::LineReader(ByteSource& source, std::size_t blockSize)
    : source_(source),
      blockSize_(std::max<std::size_t>(blockSize, 2)),
      buffer_(2 * blockSize_ + scan::kPadding) {}

LineReader::Status LineReader::nextAfterFilling(std::span<char>& line) {
  if (inPieces_) return nextPiece(line);
  for (;;) {
    if (at_.end - at_.begin >= blockSize_) {
      line = {buffer_.data() + at_.begin, at_.end - at_.begin};
      return Status::longLineStart;
    }
    if (!fill()) {
      if (failed_) return Status::failed;
      if (at_.begin == at_.end) return Status::ended;
      line = {buffer_.data() + at_.begin, at_.end - at_.begin};
      at_.begin = at_.end;
      return Status::line;
    }
    if (takeCompleteLine(line)) return Status::line;
  }
}

LineReader::Status LineReader::readWholeLine(std::span<char>& line) {
  for (;;) {
    if (takeCompleteLine(line)) return Status::line;
    if (!fill()) {
      if (failed_) return Status::failed;
      line = {buffer_.data() + at_.begin, at_.end - at_.begin};
      at_.begin = at_.end;
      return Status::line;
    }
  }
}

void LineReader::takeFirstPiece(std::span<char>& piece) {
  takeUpToEnd(piece);
  inPieces_ = true;
}

LineReader::Status LineReader::nextPiece(std::span<char>& piece) {
  for (;;) {
    if (takeCompleteLine(piece)) {
      inPieces_ = false;
      return Status::piece;
    }
    const bool onlyHeldBackCr = at_.end - at_.begin == 1 && buffer_.data()[at_.begin] == '\r';
    if (at_.end > at_.begin && !onlyHeldBackCr) {
      takeUpToEnd(piece);
      return Status::piece;
    }
    if (!fill()) {
      if (failed_) return Status::failed;
      inPieces_ = false;
      if (at_.begin == at_.end) return Status::ended;
      takeUpToEnd(piece);
      return Status::piece;
    }
  }
}

void LineReader::takeUpToEnd(std::span<char>& piece) {
  std::size_t length = at_.end - at_.begin;
  if (!ended_ && length > 0 && buffer_.data()[at_.end - 1] == '\r') --length;
  piece = {buffer_.data() + at_.begin, length};
  at_.begin += length;
}

bool LineReader::fill() {
  if (ended_ || failed_) return false;
  makeRoomForBlock();
  const std::span<char> room(buffer_.data() + at_.end, buffer_.size() - scan::kPadding - at_.end);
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
    at_.end += static_cast<std::size_t>(static_cast<const char*>(mark) - room.data());
    ended_ = true;
  } else {
    at_.end += result.count;
  }
  return true;
}

void LineReader::makeRoomForBlock() {
  // Only called once every line end read so far has been taken.
  assert(at_.lineFeeds == 0 && at_.scanned == at_.end);
  if (at_.begin > 0) {
    std::memmove(buffer_.data(), buffer_.data() + at_.begin, at_.end - at_.begin);
    at_.end -= at_.begin;
    at_.begin = 0;
    at_.window = at_.scanned = at_.end;
  }
  const std::size_t capacity = buffer_.size() - scan::kPadding;
  if (capacity - at_.end < blockSize_ / 2) {
    buffer_.resize(std::max(2 * capacity, at_.end + blockSize_) + scan::kPadding);
  }
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

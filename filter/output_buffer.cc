#include "filter/output_buffer.h"

#include <algorithm>
#include <cstring>

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace {

// Copies text to out with each '\n' written as CR LF; returns the bytes
// written, at most twice text.size().
std::size_t copyExpandingLineEnds(std::string_view text, char* const out) {
  char* end = out;
  while (!text.empty()) {
    const void* lineFeed = std::memchr(text.data(), '\n', text.size());
    if (lineFeed == nullptr) {
      std::memcpy(end, text.data(), text.size());
      end += text.size();
      break;
    }
    const std::size_t before =
        static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text.data());
    std::memcpy(end, text.data(), before);
    end += before;
    *end++ = '\r';
    *end++ = '\n';
    text.remove_prefix(before + 1);
  }
  return static_cast<std::size_t>(end - out);
}

}  // namespace

OutputBuffer::OutputBuffer(ByteSink& sink, std::size_t blockSize)
    : sink_(sink), buffer_(std::max<std::size_t>(blockSize, 2)), failed_(buffer_.size() == 0) {}

void OutputBuffer::put(std::string_view text) {
  while (!text.empty() && !failed_) {
    // A piece of half the free room always fits, even if it were all line ends.
    const std::size_t piece = std::min(text.size(), buffer_.size() / 2);
    if (2 * piece > buffer_.size() - used_ && !flush()) return;
    used_ += copyExpandingLineEnds(text.substr(0, piece), buffer_.data() + used_);
    text.remove_prefix(piece);
  }
}

bool OutputBuffer::makeRoomFor(std::size_t needed) { return needed <= buffer_.size() && flush(); }

bool OutputBuffer::flush() {
  if (!failed_ && used_ > 0) {
    failed_ = !sink_.write({buffer_.data(), used_});
    bytesFlushed_ += used_;
    used_ = 0;
  }
  return !failed_;
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

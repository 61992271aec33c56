#include "filter/output_buffer.h"

#include <cstring>

namespace dravnik {

OutputBuffer::OutputBuffer(ByteSink& sink, std::size_t blockSize)
    : sink_(sink), buffer_(blockSize) {}

void OutputBuffer::put(std::string_view text) {
  for (;;) {
    const std::size_t lineFeed = text.find('\n');
    if (lineFeed == std::string_view::npos) {
      putBytes(text);
      return;
    }
    putBytes(text.substr(0, lineFeed));
    putBytes("\r\n");
    text.remove_prefix(lineFeed + 1);
  }
}

void OutputBuffer::putBytes(std::string_view bytes) {
  // A left-out line is an empty view without data: memcpy must not see its null pointer.
  if (failed_ || bytes.empty()) return;
  if (bytes.size() > buffer_.size() - used_) {
    if (!flush()) return;
    if (bytes.size() > buffer_.size()) {
      failed_ = !sink_.write(bytes);
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

bool OutputBuffer::flush() {
  if (!failed_ && used_ > 0) {
    failed_ = !sink_.write({buffer_.data(), used_});
    used_ = 0;
  }
  return !failed_;
}

}  // namespace dravnik

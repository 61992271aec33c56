// In-memory byte source and sink for the filter's tests, able to deliver the
// input in small pieces and to fail on purpose.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "filter/filter.h"

namespace dravnik::testing {

class MemorySource : public ByteSource {
 public:
  static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

  explicit MemorySource(std::string_view bytes, std::size_t pieceSize = kNever,
                        std::size_t failAfter = kNever)
      : bytes_(bytes), pieceSize_(pieceSize), failAfter_(failAfter) {}

  Result read(std::span<char> buffer) override {
    largestRoom = std::max(largestRoom, buffer.size());
    if (offset_ >= failAfter_) return {0, true};
    const std::size_t count =
        std::min({buffer.size(), pieceSize_, bytes_.size() - offset_, failAfter_ - offset_});
    std::copy_n(bytes_.data() + offset_, count, buffer.data());
    offset_ += count;
    return {count, false};
  }

  std::size_t bytesDelivered() const { return offset_; }

  // The most room any read offered: shows how far the reader's buffer grew.
  std::size_t largestRoom = 0;

 private:
  std::string_view bytes_;
  std::size_t pieceSize_;
  std::size_t failAfter_;
  std::size_t offset_ = 0;
};

class MemorySink : public ByteSink {
 public:
  explicit MemorySink(std::size_t capacity = std::numeric_limits<std::size_t>::max())
      : capacity_(capacity) {}

  bool write(std::span<const char> bytes) override {
    ++writeCalls;
    if (bytes.size() > capacity_ - written.size()) return false;
    written.append(bytes.data(), bytes.size());
    return true;
  }

  std::string written;
  int writeCalls = 0;

 private:
  std::size_t capacity_;
};

}  // namespace dravnik::testing

// A block of bytes that grows with realloc: a large block then moves its pages
// rather than its bytes, and the part not yet written to costs no memory, so a
// line of any length held whole takes about its own size.
#pragma once

#include <cstddef>

#include "filter/core_isa.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

class ByteBlock {
 public:
  ByteBlock() = default;
  // Empty when the memory cannot be had.
  explicit ByteBlock(std::size_t size);
  ~ByteBlock();
  ByteBlock(const ByteBlock&) = delete;
  ByteBlock& operator=(const ByteBlock&) = delete;

  // False when the memory cannot be had; the block then stays as it was.
  // Nothing is thrown: the page is built without exception handling, and a
  // failed growth must reach the caller as a value in every build.
  [[nodiscard]] bool resize(std::size_t size);
  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

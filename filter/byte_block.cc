#include "filter/byte_block.h"

#include <cstdlib>
#include <new>

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

ByteBlock::ByteBlock(std::size_t size) { resize(size); }

ByteBlock::~ByteBlock() { std::free(data_); }

void ByteBlock::resize(std::size_t size) {
  void* const grown = std::realloc(data_, size);
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  size_ = size;
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

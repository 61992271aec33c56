/*
 * Owns one heap allocation: the constructor and later growth share the same realloc path, starting
 * from a null pointer, and the destructor frees it.
 */
#include "filter/byte_block.h"

#include <cstdlib>

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

ByteBlock::ByteBlock(std::size_t size) { static_cast<void>(resize(size)); }

ByteBlock::~ByteBlock() { std::free(data_); }

bool ByteBlock::resize(std::size_t size) {
  void* const grown = std::realloc(data_, size);
  if (grown == nullptr) return false;
  data_ = static_cast<char*>(grown);
  size_ = size;
  return true;
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

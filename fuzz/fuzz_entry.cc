// The libFuzzer entry point shared by every target.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dravnik::fuzz::FuzzInput input(data, size);
  dravnik::fuzz::checkOneInput(input);
  return 0;
}

// A small deterministic number generator for tests that try many generated
// inputs: the same numbers with every compiler and standard library.
#pragma once

#include <cstdint>

namespace dravnik::testing {

class TestRandom {
 public:
  explicit TestRandom(std::uint64_t seed) : state_(seed) {}

  // A number from 0 to bound - 1.
  std::uint64_t below(std::uint64_t bound) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return (state_ >> 33) % bound;
  }

 private:
  std::uint64_t state_;
};

}  // namespace dravnik::testing

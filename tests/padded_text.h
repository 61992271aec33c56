// Text for the filter's routines with the readable bytes behind it that their
// scanning may look at (scan::kPadding), and not one more, so that a step
// beyond those shows under the address sanitizer.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "filter/scan.h"

namespace dravnik::testing {

class PaddedText {
 public:
  // The padding holds bytes that the routines must ignore: spaces, digits,
  // zeros and line ends.
  explicit PaddedText(std::string_view text) : size_(text.size()) {
    bytes_.assign(text.begin(), text.end());
    for (std::size_t i = 0; i < scan::kPadding; ++i) bytes_.push_back(" 0\n5"[i % 4]);
  }
  std::span<char> text() { return {bytes_.data(), size_}; }

 private:
  std::vector<char> bytes_;
  std::size_t size_;
};

}  // namespace dravnik::testing

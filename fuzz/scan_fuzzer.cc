// The two forms of the byte scanning (filter/scan.h) on the same bytes: the
// vector form must give the portable form's masks, bit for bit, at every
// position of any input. The vector form is SSE2 here and AVX2 in the twin
// scan_fuzzer_avx2 (fuzz/CMakeLists.txt). In a build with
// DRAVNIK_PORTABLE_SCAN both are the portable form and the target checks
// only that the masks stay in the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "filter/scan.h"
#include "fuzz/fuzz_support.h"

namespace dravnik::fuzz {

void checkOneInput(FuzzInput& input) {
  const std::string_view text = input.rest();
  // Exactly the bytes the scanning may read from the last position on.
  std::vector<char> bytes(text.begin(), text.end());
  bytes.resize(text.size() + scan::kPadding);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char* const from = bytes.data() + at;
    check(scan::fast::lineFeeds(from) == scan::portable::lineFeeds(from), "line feeds agree");
    check(scan::fast::spaces(from) == scan::portable::spaces(from), "spaces agree");
    const scan::NumberBytes fast = scan::fast::numberBytes(from);
    const scan::NumberBytes portable = scan::portable::numberBytes(from);
    check(fast.digits == portable.digits && fast.zeros == portable.zeros, "digits and zeros agree");
    check(fast.digits >> scan::kNarrowStep == 0 && fast.zeros >> scan::kNarrowStep == 0,
          "number masks stay in their 16 bytes");
  }
}

}  // namespace dravnik::fuzz

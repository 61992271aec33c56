#include "cli/messages.h"

#include <gtest/gtest.h>

namespace dravnik::messages {
namespace {

TEST(CompressionPercent, TruncatedWholePercent) {
  const struct {
    std::uint64_t read, written, percent;
  } cases[] = {
      {200, 150, 75},
      {200, 200, 100},
      {10000, 2999, 29},
      {3, 2, 66},
      {0, 0, 100},
      // Beyond 32 bits: 5 GiB in, 2.5 GiB out.
      {5ull << 30, 5ull << 29, 50},
      {100000000, 99999999, 99},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compressionPercent({c.read, c.written}), c.percent) << c.read << " " << c.written;
  }
}

TEST(Messages, NameTheFileByteForByte) {
  EXPECT_EQ(inputNotOpened("%s \xE4.wpt"),
            "\nWPT-OrginalDatei '%s \xE4.wpt'\nkonnte nicht geoeffnet werden !\n\n");
  EXPECT_EQ(compressed({200, 150}), "\nDatei auf 75% komprimiert\n\n");
}

}  // namespace
}  // namespace dravnik::messages

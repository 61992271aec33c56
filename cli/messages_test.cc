/*
 * Compares two messages with their exact text.
 */
#include "cli/messages.h"

#include <gtest/gtest.h>

namespace dravnik::messages {
namespace {

TEST(Messages, NameTheFileByteForByte) {
  // "%s" must not act as a format, nor 0xE4 be converted.
  EXPECT_EQ(inputNotOpened("%s \xE4.wpt"),
            "\nWPT-OrginalDatei '%s \xE4.wpt'\nkonnte nicht geoeffnet werden !\n\n");
  EXPECT_EQ(compressed({200, 150}), "\nDatei auf 75% komprimiert\n\n");
}

}  // namespace
}  // namespace dravnik::messages

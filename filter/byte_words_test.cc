/*
 * Checks the flag words of the classifiers against plain per-byte predicates. A shared helper
 * builds each test word, classifies it and reads every position back through fromByte and
 * firstFlagged, so those two are exercised along with the classifiers. A last test pins exact
 * positions in a fixed text.
 */
#include "filter/byte_words.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace dravnik::byte_words {
namespace {

// Every byte value at every position of a word, between neighbours that are
// flagged and neighbours that are not, so that a carry into the next byte or
// a missed high bit shows.
template <typename Classify, typename Expect>
void expectEveryByteClassified(Classify classify, Expect flagged, const std::string& neighbours) {
  for (const char neighbour : neighbours) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t at = 0; at < kWordBytes; ++at) {
        std::array<char, kWordBytes> bytes;
        bytes.fill(neighbour);
        bytes[at] = static_cast<char>(value);
        const Word flags = classify(load(bytes.data()));
        ASSERT_EQ(flags & detail::kLowBits, 0u);
        for (std::size_t i = 0; i < kWordBytes; ++i) {
          const bool expected = flagged(bytes[i]);
          // Dropping the flags before i makes i the first one left exactly when byte i is flagged;
          // the test against 0 comes first because firstFlagged needs a flag.
          ASSERT_EQ(fromByte(flags, i) != 0 && firstFlagged(fromByte(flags, i)) == i, expected)
              << "byte " << value << " at " << at << ", looking at " << i;
        }
      }
    }
  }
}

TEST(ByteWords, FlagsNonDigits) {
  // The explicit length 4 keeps the zero byte as a neighbour.
  expectEveryByteClassified(
      nonDigitBytes, [](char c) { return c < '0' || c > '9'; }, std::string("0a\xFF\x00", 4));
}

TEST(ByteWords, FlagsEqualAndUnequalBytes) {
  // 0xB0 is '0' with its high bit set, so only that bit tells them apart.
  for (const char c : {' ', '0', '\n', '\xB0'}) {
    expectEveryByteClassified([c](Word w) { return bytesEqualTo(w, c); },
                              [c](char b) { return b == c; }, std::string(1, c) + "x\x80");
    expectEveryByteClassified([c](Word w) { return bytesNotEqualTo(w, c); },
                              [c](char b) { return b != c; }, std::string(1, c) + "x\x80");
  }
}

TEST(ByteWords, FindsFirstAndLastFlaggedBytes) {
  const char text[] = "ab cd ef";
  const Word spaces = bytesEqualTo(load(text), ' ');
  EXPECT_EQ(firstFlagged(spaces), 2u);
  // The last space is byte 5, which leaves bytes 6 and 7 after it.
  EXPECT_EQ(afterLastFlagged(spaces), 2u);
  EXPECT_EQ(firstFlagged(fromByte(spaces, 3)), 5u);
  EXPECT_EQ(fromByte(spaces, 6), 0u);
}

}  // namespace
}  // namespace dravnik::byte_words

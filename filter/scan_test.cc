#include "filter/scan.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>

namespace dravnik::scan {
namespace {

// The classes of one byte, as the masks must report them.
struct Expected {
  bool lineFeed, space, nonDigit, zero;
};
Expected classesOf(char c) { return {c == '\n', c == ' ', c < '0' || c > '9', c == '0'}; }

// Both forms of the scanning, run over the same cases.
struct Form {
  const char* name;
  Mask64 (*lineFeeds)(const char*);
  Mask64 (*spaces)(const char*);
  NumberBytes (*numberBytes)(const char*);
};
const Form kForms[] = {
    {"portable", portable::lineFeeds, portable::spaces, portable::numberBytes},
    {"fast", fast::lineFeeds, fast::spaces, fast::numberBytes},
};

// Every byte value at every position, between neighbours of each class, so
// that a class leaking into the next byte or a wrong signed comparison shows.
TEST(Scan, BothFormsClassifyEveryByteAtEveryPosition) {
  for (const Form& form : kForms) {
    for (const char neighbour : std::string("0 \n9/:\x80\xFF")) {
      for (int value = 0; value < 256; ++value) {
        for (std::size_t at = 0; at < kWideStep; ++at) {
          std::array<char, kWideStep> bytes;
          bytes.fill(neighbour);
          bytes[at] = static_cast<char>(value);
          const Mask64 lineFeeds = form.lineFeeds(bytes.data());
          const Mask64 spaces = form.spaces(bytes.data());
          // The 16-byte step that holds the changed byte: for at = 37 it starts at 32. Starting at
          // a multiple of 16 keeps the load inside the array.
          const char* const step = bytes.data() + at / kNarrowStep * kNarrowStep;
          const NumberBytes number = form.numberBytes(step);
          for (std::size_t i = 0; i < kWideStep; ++i) {
            const Expected expected = classesOf(bytes[i]);
            ASSERT_EQ((lineFeeds >> i & 1) != 0, expected.lineFeed) << form.name << " " << value;
            ASSERT_EQ((spaces >> i & 1) != 0, expected.space) << form.name << " " << value;
          }
          for (std::size_t i = 0; i < kNarrowStep; ++i) {
            const Expected expected = classesOf(step[i]);
            ASSERT_EQ((number.digits >> i & 1) == 0, expected.nonDigit) << form.name << value;
            ASSERT_EQ((number.zeros >> i & 1) != 0, expected.zero) << form.name << " " << value;
          }
        }
      }
    }
  }
}

TEST(Scan, BothFormsGiveTheBitWidth) {
  // Every mask a narrow step can yield, 0 among them. Mask16 has 32 bits, so bits can pass 0xFFFF
  // and end the loop.
  for (Mask16 bits = 0; bits <= 0xFFFFu; ++bits) {
    ASSERT_EQ(portable::bitWidth(bits), static_cast<std::size_t>(std::bit_width(bits))) << bits;
    ASSERT_EQ(fast::bitWidth(bits), portable::bitWidth(bits)) << bits;
  }
}

// The forms of the search for a byte: the WebAssembly one is the memchr of
// the page's core with SIMD (web/binding.cc).
struct Search {
  const char* name;
  const char* (*find)(const char*, std::size_t, char);
};
const Search kSearches[] = {
    {"portable", portable::findByte},
#if defined(DRAVNIK_SCAN_WASM)
    {"wasm", wasm::findByte},
#endif
};

// The byte at each position of texts of every length up to past two steps of
// 64 bytes, so that it falls in a wide step, a narrow one and the single bytes
// after them, at several alignments; and nowhere. It stands once more at the
// text's end and right after the text: only the first counts, and nothing
// beyond the text. The other bytes differ from it in one bit only.
TEST(Scan, FindByteFindsTheFirstWithinTheText) {
  constexpr std::size_t kLongest = 2 * kWideStep + kNarrowStep + 3;
  for (const Search& search : kSearches) {
    for (const char wanted : std::string("\x1A\0\x80\xFF", 4)) {
      for (const std::size_t offset : {0, 1, 15}) {
        for (std::size_t count = 0; count <= kLongest; ++count) {
          for (std::size_t at = 0; at <= count; ++at) {
            alignas(16) std::array<char, kNarrowStep + kLongest + 1> bytes;
            bytes.fill(static_cast<char>(wanted ^ 1));
            char* const text = bytes.data() + offset;
            text[count] = wanted;
            if (at < count) {
              text[at] = wanted;
              text[count - 1] = wanted;
            }
            const char* const expected = at < count ? text + at : nullptr;
            ASSERT_EQ(search.find(text, count, wanted), expected)
                << search.name << " byte " << int{wanted} << " offset " << offset << " count "
                << count << " at " << at;
          }
        }
      }
    }
  }
}

TEST(Scan, CopyShortCopiesTheBytesAsked) {
  std::array<char, 2 * kPadding> from;
  for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<char>(i + 1);
  // A count of 17 copies 32 bytes, so only the first count bytes are compared. No source byte is
  // 0, so a byte left uncopied in the zeroed target shows.
  for (std::size_t count = 0; count <= kPadding; ++count) {
    std::array<char, 2 * kPadding> to{};
    copyShort(from.data(), count, to.data());
    EXPECT_EQ(std::string(to.data(), count), std::string(from.data(), count));
  }
}

TEST(Scan, FirstBits) {
  EXPECT_EQ(firstBits(0), 0u);
  EXPECT_EQ(firstBits(3), 0b111u);
  EXPECT_EQ(firstBits(64), ~Mask64{0});
  // Shifting a 64-bit value by 64 or more is undefined, so such counts must give all bits without
  // a shift.
  EXPECT_EQ(firstBits(100), ~Mask64{0});
}

}  // namespace
}  // namespace dravnik::scan

#include "filter/trim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/padded_text.h"
#include "tests/reference_trim.h"
#include "tests/test_random.h"

namespace dravnik {
namespace {

struct TrimCase {
  std::string field;
  std::string expected;
};

std::string trimmedNumber(const std::string& text) {
  testing::PaddedText padded(text);
  const std::span<char> field = padded.text();
  const std::span<char> kept = trimNumber(field);
  EXPECT_EQ(kept.data(), field.data()) << "trimming keeps a prefix in place";
  return {kept.data(), kept.size()};
}

std::string trimmedCoordinate(const std::string& text) {
  testing::PaddedText padded(text);
  const std::span<char> field = padded.text();
  const std::span<char> kept = trimCoordinate(field);
  EXPECT_EQ(kept.data(), field.data());
  return {kept.data(), kept.size()};
}

TEST(TrimNumber, DropsTrailingZerosAndPointOfPlainDecimals) {
  const TrimCase cases[] = {
      {"0.000000", "0"},
      {"12.500", "12.5"},
      {"100.0", "100"},
      {"7.25", "7.25"},
      {"1400.000000", "1400"},
      {"-12.50", "-12.5"},
      {"+3.0", "+3"},
      {"5.", "5"},
      {"0.0", "0"},
      {"-0.0", "-0"},
      {"000.0", "000"},
      {"10.01", "10.01"},
      {"0.5", "0.5"},
      {"-.50", "-.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmedNumber(c.field), c.expected) << c.field;
}

TEST(TrimNumber, NeverLeavesAFieldWithoutDigit) {
  const TrimCase cases[] = {{".00", "0"}, {".0", "0"}, {"-.0", "0"}, {"+.000", "0"}};
  for (const auto& c : cases) EXPECT_EQ(trimmedNumber(c.field), c.expected) << c.field;
}

TEST(TrimNumber, LeavesEverythingButPlainDecimalsWithAPoint) {
  const std::string unchanged[] = {
      "100", "000", "0",     "1e5",   "1.50e3", "12.50\n", "abc",   ".",
      "-",   "+",   "1.2.0", "--1.0", "1.0-",   "1,50",    "0x1.0", " 1.0",
  };
  for (const auto& field : unchanged) EXPECT_EQ(trimmedNumber(field), field) << field;
}

TEST(TrimNumber, AgreesWithByteByByteReferenceOnAllShortFields) {
  // The neighbours of the digits and of the point, and a byte with the high bit.
  const std::string alphabet = "019.+-/:\xB0";
  std::string field;
  for (std::size_t length = 0; length <= 6; ++length) {
    field.assign(length, alphabet[0]);
    std::vector<std::size_t> symbol(length, 0);
    for (;;) {
      ASSERT_EQ(trimmedNumber(field), testing::referenceTrimNumber(field)) << field;
      std::size_t i = 0;
      while (i < length && ++symbol[i] == alphabet.size()) symbol[i++] = 0;
      if (i == length) break;
      for (std::size_t k = 0; k <= i; ++k) field[k] = alphabet[symbol[k]];
    }
  }
}

TEST(TrimNumber, AgreesWithByteByByteReferenceOnLongerFields) {
  // Numbers of 7 to 40 bytes, around the word size and its multiples: digits,
  // one point, runs of zeros at the end, now and then a sign or a stray byte.
  testing::TestRandom random(1);
  const auto below = [&random](std::uint64_t bound) { return random.below(bound); };
  const std::string strays = "./:+-e \xB5\n";
  for (int n = 0; n < 200000; ++n) {
    std::string field = below(4) == 0 ? std::string(1, "+-"[below(2)]) : std::string();
    const std::size_t length = 7 + below(34);
    const std::size_t point = below(length);
    const std::size_t zerosFrom = point + below(length - point + 1);
    while (field.size() < length) {
      const std::size_t at = field.size();
      field += at == point ? '.' : at >= zerosFrom ? '0' : static_cast<char>('0' + below(10));
    }
    if (below(3) == 0) field[below(field.size())] = strays[below(strays.size())];
    ASSERT_EQ(trimmedNumber(field), testing::referenceTrimNumber(field)) << field;
  }
}

TEST(TrimCoordinate, TrimsNumberAndWritesLatinDegreeSign) {
  const TrimCase cases[] = {
      {"41.3453210000\xBAN", "41.345321\xB0N"},
      {"2.0000000000\xBA"
       "E",
       "2\xB0"
       "E"},
      {"46.029489931\xB0N", "46.029489931\xB0N"},
      {"0.0\xBAS", "0\xB0S"},
      {".0\xBAW", "0\xB0W"},
      {"12\xBAN", "12\xB0N"},
      {"5\xBAN", "5\xB0N"},
      {"7.0\xBAs", "7\xB0s"},
      // The letters at the ends of both alphabets.
      {"1.0\xBA"
       "A",
       "1\xB0"
       "A"},
      {"1.0\xBAZ", "1\xB0Z"},
      {"1.0\xBA"
       "a",
       "1\xB0"
       "a"},
      {"1.0\xBAz", "1\xB0z"},
      // Not a plain number before the degree byte: kept, but the byte becomes 0xB0.
      {"46.50\xC2\xB0N", "46.50\xC2\xB0N"},
      {"41.5\xC2\xBAN", "41.5\xC2\xB0N"},
      {"abc?N", "abc\xB0N"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmedCoordinate(c.field), c.expected) << c.field;
}

TEST(TrimCoordinate, LeavesFieldsNotInCoordinateFormAlone) {
  const std::string unchanged[] = {
      "",
      "N",
      "\xBAN",
      "4.50N",
      "12",
      "1.00",
      // No hemisphere letter last: the point or the exponent is no degree byte.
      "47.5",
      "-1.5",
      "1e5",
      "+.0",
      "5\xBA",
      "12.50\xBA\xB0",
      // The bytes next to A-Z and a-z are no letters.
      "46.50\xBA@",
      "46.50\xBA[",
      "46.50\xBA`",
      "46.50\xBA{",
      // A tab after the letter belongs to the field: the letter is not last.
      "47.0\xBAN\t",
  };
  for (const auto& field : unchanged) EXPECT_EQ(trimmedCoordinate(field), field) << field;
}

}  // namespace
}  // namespace dravnik

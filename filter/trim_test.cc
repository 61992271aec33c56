#include "filter/trim.h"

#include <gtest/gtest.h>

#include <string>

namespace dravnik {
namespace {

struct TrimCase {
  std::string field;
  std::string expected;
};

std::string trimmedNumber(std::string field) {
  const std::span<char> kept = trimNumber(field);
  EXPECT_EQ(kept.data(), field.data()) << "trimming keeps a prefix in place";
  return {kept.data(), kept.size()};
}

std::string trimmedCoordinate(std::string field) {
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
      // Not a plain number before the degree byte: kept, but the byte becomes 0xB0.
      {"46.50\xC2\xB0N", "46.50\xC2\xB0N"},
      {"abc?N", "abc\xB0N"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmedCoordinate(c.field), c.expected) << c.field;
}

TEST(TrimCoordinate, LeavesFieldsWithoutDegreeByteAlone) {
  const std::string unchanged[] = {"", "N", "\xBAN", "4.50N", "12", "1.00"};
  for (const auto& field : unchanged) EXPECT_EQ(trimmedCoordinate(field), field) << field;
}

}  // namespace
}  // namespace dravnik

/*
 * Pins down how header records are cut into fields and read as numbers, then how the two checks
 * judge whole records. The records are given in their in-memory form, with a single '\n' or no
 * line end, because a line end touching the field becomes part of it.
 */
#include "filter/header_check.h"

#include <gtest/gtest.h>

#include <string>

namespace dravnik {
namespace {

TEST(FirstField, RunsFromTheThirdCharacterToTheNextSpace) {
  EXPECT_EQ(firstField("G  WGS 84\n"), "WGS");
  EXPECT_EQ(firstField("G WGS84\n"), "WGS84\n");
  EXPECT_EQ(firstField("U     1"), "1");
  EXPECT_EQ(firstField("U  \t1 x"), "\t1");
  EXPECT_EQ(firstField("U   \n"), "\n");
  EXPECT_EQ(firstField("U   "), "");
  EXPECT_EQ(firstField("U "), "");
}

TEST(ReadUnsigned32, ReadsLikeStrtoul) {
  const struct {
    std::string text;
    std::uint32_t expected;
  } cases[] = {
      {"1", 1},
      {"01", 1},
      {"+1", 1},
      {"1.5", 1},
      {"1\n", 1},
      {" \t\n\v\f\r1", 1},
      {"-4294967295", 1},
      {"-1", 4294967295u},
      {"4294967295", 4294967295u},
      {"4294967296", 4294967295u},
      {"99999999999999999999999", 4294967295u},
      {"-99999999999", 4294967295u},
      {"0", 0},
      {"", 0},
      {"+", 0},
      {"- 1", 0},
      {"x1", 0},
      {"\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(readUnsigned32(c.text), c.expected) << c.text;
}

TEST(HeaderChecks, DatumMustBeExactlyWgs) {
  EXPECT_TRUE(datumIsWgs("G  WGS 84\n"));
  EXPECT_TRUE(datumIsWgs("G WGS"));
  EXPECT_FALSE(datumIsWgs("G  WGS84\n"));
  EXPECT_FALSE(datumIsWgs("G  wgs 84\n"));
  // The field here is "WGS\n", since no space separates the datum from the line end.
  EXPECT_FALSE(datumIsWgs("G  WGS\n"));
  EXPECT_FALSE(datumIsWgs("G    "));
}

TEST(HeaderChecks, UnitMustReadAsOne) {
  for (const char* passes : {"U  1\n", "U  01\n", "U  +1\n", "U  1.5\n", "U  -4294967295\n"}) {
    EXPECT_TRUE(unitIsDegrees(passes)) << passes;
  }
  // 4294967297 would be 1 if it wrapped modulo 2^32; it is clamped to 4294967295 instead, so the
  // unit is refused.
  for (const char* fails :
       {"U  0\n", "U  2\n", "U  -1\n", "U  4294967297\n", "U     \n", "U  ", "U "}) {
    EXPECT_FALSE(unitIsDegrees(fails)) << fails;
  }
}

}  // namespace
}  // namespace dravnik

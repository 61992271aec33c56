/*
 * Tests parseCommandLine() on short argument lists: the order of options and names, the flag
 * behind each option, what counts as a file name, and which lists are refused. The lists hold
 * string literals, so the name pointers in a result stay valid after the vector is gone.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravnik {
namespace {

CommandLine parse(const std::vector<const char*>& args) { return parseCommandLine(args); }

TEST(ParseCommandLine, OptionsAndNamesInAnyOrder) {
  for (const auto& args : {std::vector<const char*>{"-n", "a.wpt", "b.wpt"},
                           std::vector<const char*>{"a.wpt", "b.wpt", "-N"},
                           std::vector<const char*>{"a.wpt", "-n", "b.wpt"}}) {
    const CommandLine line = parse(args);
    EXPECT_FALSE(line.usageError);
    EXPECT_STREQ(line.inputName, "a.wpt");
    EXPECT_STREQ(line.outputName, "b.wpt");
    EXPECT_TRUE(line.options.trimNumbers);
    EXPECT_FALSE(line.options.replaceDate);
  }
}

TEST(ParseCommandLine, EachOptionSetsItsFlag) {
  // With no options given, the symbol lines are dropped and the other four flags are off; "+w" is
  // the one option that clears a flag.
  const CommandLine none = parse({"a", "b"});
  EXPECT_FALSE(none.options.trimNumbers || none.options.replaceDate || none.options.replaceTime ||
               none.options.dropComment);
  EXPECT_TRUE(none.options.dropSymbolLines);

  const CommandLine all = parse({"-D", "-t", "-C", "+W", "-n", "a", "b"});
  EXPECT_FALSE(all.usageError);
  EXPECT_TRUE(all.options.trimNumbers && all.options.replaceDate && all.options.replaceTime &&
              all.options.dropComment);
  EXPECT_FALSE(all.options.dropSymbolLines);

  // "-m" excludes just the three options it covers, so "-c" and "+w" may stand beside it.
  const CommandLine maximal = parse({"-M", "-c", "+w", "a", "b"});
  EXPECT_FALSE(maximal.usageError);
  EXPECT_TRUE(maximal.options.trimNumbers && maximal.options.replaceDate &&
              maximal.options.replaceTime && maximal.options.dropComment);
  EXPECT_FALSE(maximal.options.dropSymbolLines);
}

TEST(ParseCommandLine, AnythingElseIsAFileName) {
  // Options are not bundled: "-nd" differs in length from "-n", matches no rule and becomes the
  // input name.
  const CommandLine line = parse({"-nd", "--n"});
  EXPECT_FALSE(line.usageError);
  EXPECT_STREQ(line.inputName, "-nd");
  EXPECT_STREQ(line.outputName, "--n");
  EXPECT_FALSE(line.options.trimNumbers);
}

TEST(ParseCommandLine, UsageErrors) {
  // The lists cover too few names, too many names, and repeated options. In the last one "-x" is
  // no option, so it counts as a name and makes "b.wpt" the third.
  const std::vector<std::vector<const char*>> refused = {
      {},
      {"a.wpt"},
      {"-n", "a.wpt"},
      {"a", "b", "c"},
      {"-n", "-c", "a", "b", "c"},
      {"-n", "-n", "a", "b"},
      {"-c", "-C", "a", "b"},
      {"+w", "+w", "a", "b"},
      {"-d", "-d", "a", "b"},
      {"-t", "-t", "a", "b"},
      // -m sets what -n, -d and -t set: each with -m is one too many, in either order.
      {"-m", "-n", "a", "b"},
      {"-n", "-M", "a", "b"},
      {"-m", "-d", "a", "b"},
      {"-d", "-m", "a", "b"},
      {"-m", "-t", "a", "b"},
      {"-t", "-m", "a", "b"},
      {"-m", "-m", "a", "b"},
      {"-x", "a.wpt", "b.wpt"},
  };
  for (const auto& args : refused) {
    std::string joined;
    for (const char* a : args) joined += std::string(a) + " ";
    // The joined arguments tell which list failed.
    EXPECT_TRUE(parse(args).usageError) << joined;
  }
}

TEST(ParseCommandLine, StopsAtTheFirstRefusal) {
  // The second "-n" is refused before "b" is looked at, so the output name stays null.
  const CommandLine line = parse({"a", "-n", "-n", "b"});
  EXPECT_TRUE(line.usageError);
  EXPECT_EQ(line.outputName, nullptr);
}

}  // namespace
}  // namespace dravnik

#include "filter/output_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/memory_streams.h"

namespace dravnik {
namespace {

using testing::MemorySink;

std::string withCrLf(const std::string& text) {
  std::string expanded;
  for (const char c : text) {
    if (c == '\n') expanded += '\r';
    expanded += c;
  }
  return expanded;
}

// Pieces that straddle block boundaries, run into one another, and exceed a
// whole block, made of line ends only among them.
TEST(OutputBuffer, WritesEveryLineEndAsCrLfAcrossBlocks) {
  const std::vector<std::string> pieces = {"ab\n",
                                           "",
                                           "c",
                                           "d\n\n",
                                           std::string(100, '\n'),
                                           std::string(37, 'x') + "\n" + "yz",
                                           "\r\n",
                                           std::string(300, 'w'),
                                           "\n"};
  std::string all;
  for (const std::string& piece : pieces) all += piece;

  for (const std::size_t block :
       {std::size_t{2}, std::size_t{3}, std::size_t{16}, std::size_t{1000}}) {
    MemorySink sink;
    OutputBuffer output(sink, block);
    for (const std::string& piece : pieces) output.put(piece);
    EXPECT_TRUE(output.flush());
    EXPECT_EQ(sink.written, withCrLf(all)) << "block " << block;
  }
}

TEST(OutputBuffer, NothingMoreAfterAFailedWrite) {
  MemorySink sink(10);
  OutputBuffer output(sink, 8);
  output.put("0123456789\n");
  output.put("more\n");
  EXPECT_FALSE(output.flush());
  EXPECT_TRUE(output.failed());
  const int callsAfterFailure = sink.writeCalls;
  output.put(std::string(100, 'z'));
  EXPECT_FALSE(output.flush());
  EXPECT_EQ(sink.writeCalls, callsAfterFailure);
}

TEST(OutputBuffer, LinesComposedInPlace) {
  MemorySink sink;
  OutputBuffer output(sink, 8);
  output.put("abc");
  std::span<char> room = output.roomForLine(4);  // with its CRs, not behind "abc": flushes first
  ASSERT_EQ(room.size(), 4u);
  EXPECT_EQ(sink.written, "abc");
  std::memcpy(room.data(), "d\n\n", 3);
  output.commitLine(3);
  EXPECT_TRUE(output.roomForLine(7).empty()) << "more than a block with its CRs";
  EXPECT_TRUE(output.flush());
  EXPECT_EQ(sink.written, "abcd\r\n\r\n");

  MemorySink full(0);
  OutputBuffer failing(full, 8);
  failing.put("abcdef");
  EXPECT_TRUE(failing.roomForLine(2).empty()) << "the flush for it failed";
  EXPECT_TRUE(failing.failed());
}

}  // namespace
}  // namespace dravnik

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

// Whole lines, as the filter copies them: those that fit a block go in
// whole, longer ones through put(). Lines mixed with pieces, so that each
// way follows the other's output in order.
TEST(OutputBuffer, WholeLinesLikePieces) {
  const std::vector<std::string> lines = {
      "ab\n", "c", "\n", std::string(5, 'x') + "\n", "yz", "w\n", std::string(40, 'v') + "\n"};
  std::string all;
  for (const std::string& line : lines) all += line;
  for (const std::size_t block : {std::size_t{2}, std::size_t{7}, std::size_t{1000}}) {
    MemorySink sink;
    OutputBuffer output(sink, block);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i % 2 == 0) {
        output.putLine(lines[i]);
      } else {
        output.put(lines[i]);
      }
    }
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
  output.putLine("line\n");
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

#include "filter/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/memory_streams.h"

namespace dravnik {
namespace {

using testing::MemorySource;

struct ReadOutcome {
  std::vector<std::string> lines;
  LineReader::Status last;
};

ReadOutcome readAll(MemorySource& source, std::size_t blockSize) {
  LineReader reader(source, blockSize);
  ReadOutcome outcome;
  std::span<char> line;
  while ((outcome.last = reader.next(line)) == LineReader::Status::line) {
    outcome.lines.emplace_back(line.data(), line.size());
  }
  return outcome;
}

// Every case is read whole, byte by byte, and in pieces that straddle the
// line ends, through a buffer that must grow and one that need not.
void expectLines(const std::string& input, const std::vector<std::string>& expected) {
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{2}, std::size_t{5}, MemorySource::kNever}) {
    for (const std::size_t block : {std::size_t{2}, std::size_t{4}, LineReader::kBlockSize}) {
      MemorySource source(input, piece);
      const ReadOutcome outcome = readAll(source, block);
      EXPECT_EQ(outcome.last, LineReader::Status::ended);
      EXPECT_EQ(outcome.lines, expected) << "piece " << piece << ", block " << block;
    }
  }
}

TEST(LineReader, FoldsCrLfAndKeepsLoneCr) {
  expectLines("a\r\nb\nc\rd\r\n\r\n\n", {"a\n", "b\n", "c\rd\n", "\n", "\n"});
  expectLines("\r\r\n", {"\r\n"});
  expectLines("x\r", {"x\r"});
}

TEST(LineReader, LastLineWithoutLineEnd) {
  expectLines("a\nlast", {"a\n", "last"});
  expectLines("", {});
}

TEST(LineReader, EndOfFileMarkEndsTheInput) {
  expectLines(
      "a\r\nb\x1A"
      "c\r\nd\n",
      {"a\n", "b"});
  expectLines(
      "\x1A"
      "abc\n",
      {});
  expectLines("a\r\x1A\n", {"a\r"});
}

TEST(LineReader, NulIsAnOrdinaryByte) {
  expectLines(std::string("a\0b\r\n\0\n", 7), {std::string("a\0b\n", 4), std::string("\0\n", 2)});
}

TEST(LineReader, LongLinesArriveWhole) {
  const std::string longLine = std::string(1000, 'x') + "\r\n";
  expectLines(longLine + "y\n", {std::string(1000, 'x') + "\n", "y\n"});
}

TEST(LineReader, ReadFailureDropsThePartLine) {
  MemorySource source("a\r\nbc\r\nde", MemorySource::kNever, 8);
  const ReadOutcome outcome = readAll(source, 4);
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{"a\n", "bc\n"}));
  EXPECT_EQ(outcome.last, LineReader::Status::failed);
}

}  // namespace
}  // namespace dravnik

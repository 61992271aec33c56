#include "filter/line_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/memory_streams.h"
#include "tests/pulled_line_reader.h"

namespace dravnik {
namespace {

using testing::MemorySource;

struct ReadOutcome {
  std::vector<std::string> lines;      // all but those that start with '#'
  std::vector<std::uint64_t> numbers;  // theirs, as the reader counts them
  std::size_t chars = 0;               // of all lines, those with '#' among them
  LineReader::Status last;
};

bool leftOut(const char* start) { return *start == '#'; }

// Takes the lines both ways: the complete lines in a block through
// forCompleteLines, which leaves out lines that start with '#' and is
// stopped after every third line it hands on, and the others through next().
ReadOutcome readAll(MemorySource& source, std::size_t blockSize) {
  testing::PulledLineReader reader(source, blockSize);
  ReadOutcome outcome;
  std::span<char> line;
  for (;;) {
    outcome.chars +=
        reader.forCompleteLines(leftOut, [&outcome](std::span<char> whole, std::uint64_t number) {
          outcome.lines.emplace_back(whole.data(), whole.size());
          outcome.numbers.push_back(number);
          return outcome.lines.size() % 3 != 0;
        });
    outcome.last = reader.next(line);
    if (outcome.last == LineReader::Status::longLineStart)
      outcome.last = reader.readWholeLine(line);
    if (outcome.last != LineReader::Status::line) break;
    outcome.chars += line.size();
    if (line.empty() || !leftOut(line.data())) {
      outcome.lines.emplace_back(line.data(), line.size());
      outcome.numbers.push_back(reader.lineEnds() + (line.back() == '\n' ? 0 : 1));
    }
  }
  return outcome;
}

// Every case is read whole, byte by byte, and in pieces that straddle the
// line ends, through a buffer that must grow and one that need not.
void expectLines(const std::string& input, const std::vector<std::string>& expected) {
  std::vector<std::string> kept;
  std::vector<std::uint64_t> numbers;
  std::size_t chars = 0;
  for (const std::string& line : expected) {
    chars += line.size();
    if (line.empty() || !leftOut(line.data())) {
      kept.push_back(line);
      numbers.push_back(static_cast<std::uint64_t>(&line - expected.data()) + 1);
    }
  }
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{2}, std::size_t{5}, MemorySource::kNever}) {
    for (const std::size_t block : {std::size_t{2}, std::size_t{4}, LineReader::kBlockSize}) {
      MemorySource source(input, piece);
      const ReadOutcome outcome = readAll(source, block);
      EXPECT_EQ(outcome.last, LineReader::Status::ended);
      EXPECT_EQ(outcome.lines, kept) << "piece " << piece << ", block " << block;
      EXPECT_EQ(outcome.numbers, numbers) << "piece " << piece << ", block " << block;
      EXPECT_EQ(outcome.chars, chars) << "piece " << piece << ", block " << block;
    }
  }
}

TEST(LineReader, FoldsCrLfAndKeepsLoneCr) {
  expectLines("a\r\nb\nc\rd\r\n\r\n\n", {"a\n", "b\n", "c\rd\n", "\n", "\n"});
  expectLines("\r\r\n", {"\r\n"});
  expectLines("x\r", {"x\r"});
}

TEST(LineReader, LinesLeftOutAreCountedButNotHandedOn) {
  expectLines("#a\r\nb\n#\r\n\n#\n#c", {"#a\n", "b\n", "#\n", "\n", "#\n", "#c"});
  std::string input;
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    std::string line(1, i % 3 == 0 ? 'x' : '#');
    line.append(static_cast<std::size_t>(i), 'y');
    input += line + "\r\n";
    lines.push_back(line + "\n");
  }
  expectLines(input, lines);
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

// Reads every line longer than a block in pieces; each line is put together
// again from them. Returns the lines and how many pieces there were.
std::pair<std::vector<std::string>, std::size_t> readInPieces(const std::string& input,
                                                              std::size_t piece,
                                                              std::size_t block) {
  MemorySource source(input, piece);
  testing::PulledLineReader reader(source, block);
  std::vector<std::string> lines;
  std::size_t pieces = 0;
  std::span<char> line;
  for (;;) {
    LineReader::Status status = reader.next(line);
    if (status == LineReader::Status::ended) break;
    EXPECT_NE(status, LineReader::Status::failed);
    if (status == LineReader::Status::longLineStart) {
      EXPECT_GE(line.size(), block);
      reader.takeFirstPiece(line);
      lines.emplace_back();
      status = LineReader::Status::piece;
    } else if (status == LineReader::Status::line) {
      lines.emplace_back();
    }
    if (status == LineReader::Status::piece) ++pieces;
    lines.back().append(line.data(), line.size());
  }
  return {lines, pieces};
}

TEST(LineReader, LongLinesInPiecesGiveTheSameBytes) {
  // CR LF and lone CRs fall on every position of the pieces' ends.
  std::string longLine;
  for (int i = 0; i < 300; ++i) longLine += i % 7 == 0 ? "\r" : "ab";
  const std::string input = "w " + longLine + "\r\nshort\r\n" + longLine + "\r\r\n\r\n" + longLine;
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{3}, std::size_t{64}, MemorySource::kNever}) {
    for (const std::size_t block : {std::size_t{2}, std::size_t{5}, std::size_t{64}}) {
      MemorySource whole(input, piece);
      const auto [lines, pieces] = readInPieces(input, piece, block);
      EXPECT_EQ(lines, readAll(whole, block).lines) << "piece " << piece << ", block " << block;
      EXPECT_GT(pieces, 3u);
    }
  }
}

TEST(LineReader, LoneCrEndingTheInputIsTheLastByteOfItsLine) {
  // A CR last in the buffer waits for the LF that may follow it; once the
  // input has ended, it belongs to the line, taken whole or in pieces.
  const std::string longLine = "w " + std::string(20, 'x') + "\r";
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, MemorySource::kNever}) {
    for (const std::size_t block : {std::size_t{2}, std::size_t{5}, std::size_t{8}}) {
      EXPECT_EQ(readInPieces(longLine, piece, block).first, std::vector<std::string>{longLine})
          << "piece " << piece << ", block " << block;
    }
  }
  expectLines(longLine, {longLine});
}

TEST(LineReader, ReadFailureDropsThePartLine) {
  MemorySource source("a\r\nbc\r\nde", MemorySource::kNever, 8);
  const ReadOutcome outcome = readAll(source, 4);
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{"a\n", "bc\n"}));
  EXPECT_EQ(outcome.last, LineReader::Status::failed);
}

}  // namespace
}  // namespace dravnik

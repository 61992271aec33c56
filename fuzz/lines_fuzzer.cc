// The line transfer with tiny blocks, so that every line end, CR LF pair and
// end mark falls on a block boundary somewhere: LineReader must hand out the
// lines of the whole-string model, and OutputBuffer must write them with
// CR LF line ends, whatever the block and piece sizes and wherever a read or
// write fails. Lines longer than a block are read whole or in pieces, as the
// fuzzer chooses.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "filter/line_reader.h"
#include "filter/output_buffer.h"
#include "fuzz/fuzz_support.h"
#include "tests/memory_streams.h"
#include "tests/pulled_line_reader.h"

namespace dravnik::fuzz {
namespace {

using testing::MemorySink;
using testing::MemorySource;

struct Setup {
  std::size_t readBlock;
  std::size_t writeBlock;
  std::size_t piece;
  std::size_t failReadAfter;
  std::size_t sinkCapacity;
};

Setup takeSetup(FuzzInput& input) {
  const std::uint8_t blocks = input.takeByte();
  const std::uint8_t piece = input.takeByte();
  const std::uint8_t failure = input.takeByte();
  const std::uint8_t capacity = input.takeByte();
  const std::size_t size = input.rest().size();
  return {
      static_cast<std::size_t>(blocks % 16) + 1,
      static_cast<std::size_t>(blocks / 16) + 1,
      piece == 0 ? MemorySource::kNever : piece,
      (failure & 1) != 0 ? (failure >> 1) % (size + 1) : MemorySource::kNever,
      capacity == 0 ? std::numeric_limits<std::size_t>::max()
                    : static_cast<std::size_t>(capacity) - 1,
  };
}

struct ExpectedRead {
  std::vector<std::string> lines;
  bool fails;
};

// All bytes before the failing read arrive; a line cut short by the failure
// is dropped, unless an end mark came first and ended the input.
ExpectedRead expectedRead(std::string_view bytes, std::size_t failAfter) {
  if (failAfter >= bytes.size() + 1 ||
      bytes.substr(0, failAfter).find('\x1A') != std::string_view::npos) {
    return {inMemoryLines(beforeEndMark(bytes)), false};
  }
  std::vector<std::string> lines = inMemoryLines(bytes.substr(0, failAfter));
  if (!lines.empty() && lines.back().back() != '\n') lines.pop_back();
  return {lines, true};
}

}  // namespace

void checkOneInput(FuzzInput& input) {
  const Setup setup = takeSetup(input);
  const bool longLinesInPieces = (input.takeByte() & 1) != 0;
  const std::string_view bytes = input.rest();

  MemorySource source(bytes, setup.piece, setup.failReadAfter);
  MemorySink sink(setup.sinkCapacity);
  testing::PulledLineReader reader(source, setup.readBlock);
  OutputBuffer output(sink, setup.writeBlock);
  std::vector<std::string> lines;
  std::string partLine;  // the pieces so far of a line read in pieces
  std::span<char> line;
  LineReader::Status status;
  for (;;) {
    status = reader.next(line);
    if (status == LineReader::Status::longLineStart) {
      check(line.size() >= setup.readBlock, "a long line fills a block");
      if (longLinesInPieces) {
        reader.takeFirstPiece(line);
        status = LineReader::Status::piece;
      } else {
        status = reader.readWholeLine(line);
      }
    }
    if (status != LineReader::Status::line && status != LineReader::Status::piece) break;
    check(!line.empty(), "a line or piece holds at least one byte");
    output.put({line.data(), line.size()});
    partLine.append(line.data(), line.size());
    if (status == LineReader::Status::line || line.back() == '\n') {
      lines.push_back(std::move(partLine));
      partLine.clear();
    }
  }
  // The pieces of a last line without a line end.
  if (status == LineReader::Status::ended && !partLine.empty()) lines.push_back(partLine);
  const bool written = output.flush();

  const ExpectedRead expected = expectedRead(bytes, setup.failReadAfter);
  check(lines == expected.lines, "lines as in the whole-string model");
  check((status == LineReader::Status::failed) == expected.fails, "read failure reported");

  // Pieces of a line that a read failure cut short have gone out already.
  const std::string handedOut = joined(lines) + (expected.fails ? partLine : "");
  const std::string expectedOutput = withCrLf(handedOut);
  if (expectedOutput.size() <= setup.sinkCapacity) {
    check(written && sink.written == expectedOutput, "output written with CR LF");
  } else {
    check(!written && expectedOutput.starts_with(sink.written), "write failure reported");
  }
}

}  // namespace dravnik::fuzz

// The whole filter in memory: any bytes as the input file, the first byte
// choosing the options. Checks what must hold for every input, without a
// second implementation of the record rules.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filter/filter.h"
#include "filter/header_check.h"
#include "fuzz/fuzz_support.h"
#include "tests/memory_streams.h"

namespace dravnik::fuzz {
namespace {

using testing::MemorySink;
using testing::MemorySource;

struct Run {
  FilterResult result;
  std::string output;
};

Run runOn(std::string_view bytes, std::size_t piece, const RunOptions& options) {
  MemorySource source(bytes, piece);
  MemorySink sink;
  const FilterResult result = runFilter(source, sink, options);
  return {result, sink.written};
}

bool isRecord(std::string_view line, char letter) {
  return line.size() >= 2 && line[0] == letter && line[1] == ' ';
}

// The first datum or unit record that fails its check: from it on, every
// line is copied unchanged. lines.size() when there is none.
std::size_t firstFailedHeader(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (isRecord(lines[i], 'G') && !datumIsWgs(lines[i])) return i;
    if (isRecord(lines[i], 'U') && !unitIsDegrees(lines[i])) return i;
  }
  return lines.size();
}

// In-memory form of the output: every line end went out as CR LF.
std::string outputInMemory(std::string_view output) {
  std::string text;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
    check(output[i] != '\n' || (i > 0 && output[i - 1] == '\r'), "every line end is CR LF");
    text.push_back(output[i]);
  }
  return text;
}

}  // namespace

void checkOneInput(FuzzInput& input) {
  const RunOptions options = optionsFromBits(input.takeByte());
  const std::uint8_t piece = input.takeByte();
  const std::string_view bytes = input.rest();

  const Run whole = runOn(bytes, MemorySource::kNever, options);
  check(whole.result.status == FilterStatus::completed, "a memory run completes");

  const std::vector<std::string> lines = inMemoryLines(beforeEndMark(bytes));
  const std::string text = outputInMemory(whole.output);
  check(whole.result.counts.charsRead == joined(lines).size(), "charsRead counts the input");
  check(whole.result.counts.charsWritten == text.size(), "charsWritten counts the output");

  const std::size_t failed = firstFailedHeader(lines);
  const std::string copiedTail = joined(std::span(lines).subspan(failed));
  check(text.ends_with(copiedTail), "after a failed header check everything is copied");
  if (options.dropSymbolLines) {
    const std::string rewritten = "\n" + text.substr(0, text.size() - copiedTail.size());
    check(rewritten.find("\nw ") == std::string::npos, "no symbol record while rewriting");
  }

  if (piece != 0) {
    const Run inPieces = runOn(bytes, piece, options);
    check(inPieces.output == whole.output, "output independent of read sizes");
    check(inPieces.result.counts.charsRead == whole.result.counts.charsRead &&
              inPieces.result.counts.charsWritten == whole.result.counts.charsWritten,
          "counts independent of read sizes");
  }
}

}  // namespace dravnik::fuzz

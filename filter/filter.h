// Core of the waypoint file shortener: turns the bytes of a waypoint file in
// the CompeGPS text layout into the bytes of its shortened form.
//
// The core never opens a file and never prints. It reads from a ByteSource and
// writes to a ByteSink, so the same code runs on files, pipes and memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dravnik {

struct RunOptions {
  bool trimNumbers = false;
  bool replaceDate = false;
  bool replaceTime = false;
  bool dropComment = false;
  bool dropSymbolLines = true;
};

// Characters of the lines in their in-memory form: a CR LF line end counts as
// one character. 64 bits, so that inputs beyond 4 GiB still give exact ratios.
struct FilterCounts {
  std::uint64_t charsRead = 0;
  std::uint64_t charsWritten = 0;
};

// Output size in whole percent of the input, truncated; 100 for an empty
// input, whose output is empty as well. Every front-end reports this figure.
constexpr std::uint64_t compressionPercent(const FilterCounts& counts) {
  if (counts.charsRead == 0) return 100;
  return counts.charsWritten * 100 / counts.charsRead;
}

class ByteSource {
 public:
  struct Result {
    std::size_t count = 0;  // 0 with failed == false means the input has ended
    bool failed = false;
  };
  virtual ~ByteSource() = default;
  // Reads at most buffer.size() bytes; fewer do not mean the input has ended.
  virtual Result read(std::span<char> buffer) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of bytes, or returns false.
  virtual bool write(std::span<const char> bytes) = 0;
};

enum class FilterStatus { completed, readFailed, writeFailed };

struct FilterResult {
  FilterStatus status = FilterStatus::completed;
  FilterCounts counts;
};

// Copies source to sink line by line, rewriting waypoint records as the
// options ask. Stops at the first read or write failure; a completed run has
// handed every output byte to the sink. A line too large for the memory the
// process may use counts as a read failure; nothing is thrown.
FilterResult runFilter(ByteSource& source, ByteSink& sink, const RunOptions& options);

}  // namespace dravnik

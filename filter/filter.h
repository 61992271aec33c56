// Core of the waypoint file shortener: turns the bytes of a waypoint file in
// the CompeGPS text layout into the bytes of its shortened form.
//
// The core never opens a file and never prints. It reads from a ByteSource and
// writes to a ByteSink, so the same code runs on files, pipes and memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The shortening in push form, for a caller whose input arrives when it
// arrives (a browser's file reads): the caller writes the next bytes of the
// input into inputRoom() and hands them over with push(), which writes every
// line they complete to the sink and keeps the rest for the next push.
// A line too large for the memory the process may use counts as a read
// failure; nothing is thrown.
class Shortener {
 public:
  virtual ~Shortener() = default;
  // Where the next bytes of the input go, straight into the reading's buffer:
  // at least one byte. Empty once no more input is wanted (see push) or the
  // memory for it cannot be had; finish() then tells which.
  virtual std::span<char> inputRoom() = 0;
  // The first count bytes of inputRoom(), count > 0, hold the next input.
  // Returns whether more input is wanted: false once the end mark 0x1A has
  // ended the input or the run has failed.
  virtual bool push(std::size_t count) = 0;
  // The input has ended: writes the rest and hands every output byte to the
  // sink. The result of the whole run.
  virtual FilterResult finish() = 0;
  // The input could not be read: the run ends as a read failure, with what
  // was written so far.
  virtual FilterResult failRead() = 0;
};

// Null when the memory for the run's buffers cannot be had.
std::unique_ptr<Shortener> makeShortener(ByteSink& sink, const RunOptions& options);

// Copies source to sink line by line, rewriting waypoint records as the
// options ask: the push form, fed from source. Stops at the first read or
// write failure; a completed run has handed every output byte to the sink.
FilterResult runFilter(ByteSource& source, ByteSink& sink, const RunOptions& options);

// The loop of runFilter, over any push form.
FilterResult pullThrough(ByteSource& source, Shortener& shortener);

}  // namespace dravnik

// Core of the waypoint file shortener: turns the bytes of a waypoint file in
// the CompeGPS text layout into the bytes of its shortened form.
//
// The core never opens a file and never prints. It reads from a ByteSource and
// writes to a ByteSink, so the same code runs on files, pipes and memory.
#pragma once

#include <array>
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

// Why the rewriting stopped for the rest of the input, when a header record
// stopped it: only WGS coordinates in degrees are rewritten.
enum class RewriteStopReason { none, datumNotWgs, unitNotDegrees };

// The header record that stopped the rewriting: the first datum record whose
// datum is not WGS or unit record whose unit is not 1. Rewriting never comes
// back after it, so there is at most one.
struct RewriteStop {
  RewriteStopReason reason = RewriteStopReason::none;
  // The record's line, counted from 1 as the file's lines (a CR LF or a lone
  // LF ends a line); 0 with reason none.
  std::uint64_t line = 0;
  // The record as it stood, from its letter to the end of its first field
  // (the whole record where it has none), its line end left out: at most
  // kShownBytes of it, shownCut when it was longer. Where more than
  // kShownSpaces spaces stand between the letter and the first field (or the
  // record's end), shown leaves them out: its letter is followed by the field
  // at once, and spacesLeftOut tells how many spaces stood between.
  static constexpr std::size_t kShownBytes = 80;
  static constexpr std::size_t kShownSpaces = 8;
  std::array<char, kShownBytes> shown{};
  std::size_t shownLength = 0;
  bool shownCut = false;
  std::uint64_t spacesLeftOut = 0;
  // Whether the record failed its check for its line end alone: the check
  // takes a line end that follows the first field with no space before it
  // for part of the field, so a datum "WGS" that ends its line is no "WGS".
  bool failedByLineEnd = false;
};

// What made the output longer than the input in bytes, each a count of lines.
// Nothing else lengthens the output: trimming, D, T and the single spaces
// between the fields never do.
struct GrowthCauses {
  // Line ends that stood as a lone LF and were written as CR LF: one byte
  // more each. The line ends of dropped symbol records are not among them.
  std::uint64_t lineFeedsWidened = 0;
  // Waypoint records written with two spaces after the W where they had one:
  // one byte more each.
  std::uint64_t spacesAdded = 0;
  // Line ends that -c added to a waypoint record whose line had none after
  // its seventh field: where that field ran to the line end (it carries the
  // line end, and an empty line follows), or where the input's last line
  // ended without one. A CR LF, two bytes, each.
  std::uint64_t lineEndsAdded = 0;
};

struct FilterResult {
  FilterStatus status = FilterStatus::completed;
  FilterCounts counts;
  // Filled however the run ended, as far as the input was read.
  RewriteStop stop;
  // Only for a completed run; all zero otherwise.
  GrowthCauses growth;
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

// The first waypoint records ("W" and a space) of a file or of its output,
// taken as its bytes pass, for a preview of the file's start before and
// after: each record's first bytes, its line end (a CR LF or a lone LF) left
// out. The records are recognised as the filter recognises them; the end
// mark 0x1A ends the bytes. Only the first kLines lines are looked at, of any
// length, and nothing more once kRecords are found: the preview shows the
// start of a file and costs its run nothing beyond.
class WaypointPreview {
 public:
  static constexpr std::size_t kRecords = 5;
  static constexpr std::size_t kShownBytes = 120;
  static constexpr std::uint64_t kLines = 1000;

  struct Record {
    std::array<char, kShownBytes> shown{};
    std::size_t shownLength = 0;
    bool cut = false;  // the record is longer than shown
  };

  void push(std::span<const char> bytes);
  // The bytes have ended: a last line without a line end counts as a line.
  void finish();
  std::span<const Record> records() const { return std::span(records_).first(found_); }

 private:
  void take(std::span<const char> part);
  void endLine();

  std::array<Record, kRecords> records_{};
  std::size_t found_ = 0;
  std::uint64_t lines_ = 0;
  bool ended_ = false;
  // Of the line being read, whose first bytes go into records_[found_]: its
  // length so far, and whether its last byte so far is a CR, which a
  // following LF makes part of the line end.
  std::uint64_t lineLength_ = 0;
  bool endsInCarriageReturn_ = false;
};

}  // namespace dravnik

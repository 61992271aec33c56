// The record filter: what stands in the output for each line of the input,
// by its record letter. It checks the header records, has the waypoint
// records composed, leaves out the symbol records where the options drop
// them, and takes a line longer than a block in pieces. The lines it passes
// most often are handled inline; the rarer ways are in record_filter.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "filter/core_isa.h"
#include "filter/filter.h"
#include "filter/header_check.h"
#include "filter/line_reader.h"
#include "filter/output_buffer.h"
#include "filter/record_kind.h"
#include "filter/waypoint.h"
#include "filter/waypoint_pieces.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {

// Hands a composed line to the output buffer piece by piece, for a line too
// long to be composed in one block.
class PieceWriter : public ComposedLineSink {
 public:
  explicit PieceWriter(OutputBuffer& output) : output_(output) {}
  void put(char c) override { put(std::string_view(&c, 1)); }
  void put(std::string_view text) override {
    output_.put(text);
    written_ += text.size();
  }
  std::size_t written() const { return written_; }

 private:
  OutputBuffer& output_;
  std::size_t written_ = 0;
};

class RecordFilter {
 public:
  RecordFilter(const RunOptions& options, OutputBuffer& output)
      : options_(options), output_(output), keepsWholeRecords_(keepsWholeRecords(options)) {}

  // Writes what stands for line, the file's line number lineNumber, in the
  // output; returns its length in characters (a line end counting as one),
  // 0 when it is left out.
  std::size_t pass(std::span<char> line, std::uint64_t lineNumber) {
    const std::string_view text(line.data(), line.size());
    if (isRecord(text) && rewriteEnabled_) {
      switch (text[0]) {
        case kDatumRecord:
          if (!datumIsWgs(text)) stopRewriting(RewriteStopReason::datumNotWgs, text, lineNumber);
          break;
        case kUnitRecord:
          if (!unitIsDegrees(text)) {
            stopRewriting(RewriteStopReason::unitNotDegrees, text, lineNumber);
          }
          break;
        case kWaypointRecord:
          if (const std::size_t written = writeWaypoint(line); written != kNotComposed) {
            return written;
          }
          break;
        case kSymbolRecord:
          if (dropsSymbolLines_) return 0;
          break;
        default:
          break;
      }
    }
    output_.putLine(text);
    return text.size();
  }

  // Whether a line, of which start is the first byte and which holds at
  // least two bytes with its line end, is left out whole: a symbol record,
  // when the options drop them and no header record has stopped the
  // rewriting. pass() returns 0 for such a line.
  bool leavesOut(const char* start) const {
    return startsRecord(start, kSymbolRecord) && dropsSymbolLines_;
  }

  // A line longer than a block, of which start shows at least a block
  // (LineReader::Status::longLineStart), goes through in pieces, so that it
  // costs no more memory than a block: a waypoint record is composed as its
  // pieces come, any other line is copied or dropped as a whole line would
  // be. Only a header record whose first field runs past the start is held
  // whole, to be checked; then this is true and the caller reads the line
  // whole and passes it.
  bool holdsWhole(std::span<const char> start) const;

  // Takes the first piece of a line of which line shows the start, when
  // holdsWhole() is false; line becomes that piece. Returns what pass()
  // returns.
  std::size_t passFirstPiece(LineReader& reader, std::span<char>& line);

  std::size_t passPiece(std::span<const char> piece);

  // After the last piece of a line, or the input's end in one: what the line
  // still puts out.
  std::size_t endPieces();

  // Whether the line being taken in pieces is left out.
  bool dropsPieces() const { return dropPieces_; }

  // Whether a record's held part outgrew the memory the process may use;
  // the output has been abandoned then.
  bool outOfMemory() const { return outOfMemory_; }

  const RewriteStop& stop() const { return stop_; }
  // Waypoint records composed with two spaces after the W where they had one.
  std::uint64_t spacesAdded() const { return spacesAdded_; }

 private:
  std::size_t copy(std::string_view text) {
    output_.put(text);
    return text.size();
  }

  // Nothing after the record is rewritten or dropped: the rewriting never
  // comes back, so only the first stop is recorded.
  void stopRewriting(RewriteStopReason reason, std::string_view record, std::uint64_t lineNumber);

  // The record cannot be shortened: its line would go out cut short. The
  // output stops there, which ends the run.
  void abandonWhenOutOfMemory();

  void startWaypointPieces();

  // Composed straight into the output block, which saves copying the line
  // once more; a line too long for a block goes out in parts. Returns the
  // length written, or kNotComposed when the line goes out as it stands.
  std::size_t writeWaypoint(std::span<char> line) {
    if (keepsWholeRecords_ && spacingIsComposed(line)) return kNotComposed;
    const std::span<char> room = output_.roomForLine(composedCapacity(line.size()));
    if (room.empty()) {
      startWaypointPieces();
      return passPiece(line) + endPieces();
    }
    const std::size_t length = composeWaypointRecord(line, options_, room);
    if (length != kNotComposed) {
      output_.commitLine(length);
      // The composed line has two spaces after the W; its source, whose
      // bytes before the name composing leaves as they were, may have had one.
      if (line[2] != ' ') ++spacesAdded_;
    }
    return length;
  }

  const RunOptions& options_;
  OutputBuffer& output_;
  PieceWriter pieceWriter_{output_};
  std::optional<WaypointPieces> waypointPieces_;
  const bool keepsWholeRecords_;
  bool rewriteEnabled_ = true;
  bool dropsSymbolLines_ = options_.dropSymbolLines;
  bool dropPieces_ = false;
  bool outOfMemory_ = false;
  RewriteStop stop_;
  std::uint64_t spacesAdded_ = 0;
};

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

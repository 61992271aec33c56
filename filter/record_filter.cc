#include "filter/record_filter.h"

#include <new>
#include <optional>

#include "filter/filter.h"
#include "filter/header_check.h"
#include "filter/line_reader.h"
#include "filter/output_buffer.h"
#include "filter/waypoint.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace {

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

// Whether a line, of which start is the first byte and which holds at
// least two bytes with its line end, is a symbol record ("w" and a space).
bool isSymbolRecord(const char* start) { return start[0] == 'w' && start[1] == ' '; }

class RecordFilter {
 public:
  RecordFilter(const RunOptions& options, OutputBuffer& output)
      : options_(options), output_(output), keepsWholeRecords_(keepsWholeRecords(options)) {}

  // Writes what stands for line in the output; returns its length in
  // characters (a line end counting as one), 0 when it is left out.
  std::size_t pass(std::span<char> line) {
    const std::string_view text(line.data(), line.size());
    if (text.size() >= 2 && text[1] == ' ' && rewriteEnabled_) {
      switch (text[0]) {
        case 'G':
          setRewriting(datumIsWgs(text));
          break;
        case 'U':
          setRewriting(unitIsDegrees(text));
          break;
        case 'W':
          if (const std::size_t written = writeWaypoint(line); written != kNotComposed) {
            return written;
          }
          break;
        case 'w':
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
  bool leavesOut(const char* start) const { return isSymbolRecord(start) && dropsSymbolLines_; }

  // A line longer than a block, of which line shows the start
  // (LineReader::Status::longLineStart). The line goes through in pieces,
  // so that it costs no more memory than a block: a waypoint record is
  // composed as its pieces come, any other line is copied or dropped as a
  // whole line would be. Only a header record whose first field runs past
  // the start is held whole, to be checked. Sets written as pass() does;
  // returns the reader's status after it.
  LineReader::Status passLongLine(LineReader& reader, std::span<char>& line, std::size_t& written) {
    const std::string_view start(line.data(), line.size());
    const bool isRecord = rewriteEnabled_ && start[1] == ' ';
    if (isRecord && (start[0] == 'G' || start[0] == 'U') && !firstFieldEndsWithin(start)) {
      return passWhole(reader, line, written);
    }
    reader.takeFirstPiece(line);
    if (isRecord && start[0] == 'W') {
      startWaypointPieces();
      written = passPiece(line);
    } else {
      dropPieces_ = leavesOut(start.data());
      written = pass(line);
    }
    return LineReader::Status::piece;
  }

  std::size_t passPiece(std::span<const char> piece) {
    if (waypointPieces_) {
      const std::size_t before = pieceWriter_.written();
      waypointPieces_->feed(piece);
      return pieceWriter_.written() - before;
    }
    return dropPieces_ ? 0 : copy({piece.data(), piece.size()});
  }

  // After the last piece of a line, or the input's end in one: what the line
  // still puts out.
  std::size_t endPieces() {
    if (!waypointPieces_) return 0;
    const std::size_t before = pieceWriter_.written();
    waypointPieces_->finish();
    waypointPieces_.reset();
    return pieceWriter_.written() - before;
  }

 private:
  std::size_t copy(std::string_view text) {
    output_.put(text);
    return text.size();
  }

  void setRewriting(bool enabled) {
    rewriteEnabled_ = enabled;
    dropsSymbolLines_ = enabled && options_.dropSymbolLines;
  }

  static bool firstFieldEndsWithin(std::string_view start) {
    const std::string_view field = firstField(start);
    return !field.empty() && field.data() + field.size() < start.data() + start.size();
  }

  LineReader::Status passWhole(LineReader& reader, std::span<char>& line, std::size_t& written) {
    const LineReader::Status status = reader.readWholeLine(line);
    if (status == LineReader::Status::line) written = pass(line);
    return status;
  }

  void startWaypointPieces() { waypointPieces_.emplace(options_, pieceWriter_); }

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
    if (length != kNotComposed) output_.commitLine(length);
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
};

// The lines whose line end is in the reader's buffer already: most lines.
// A function of its own, so that the compiler keeps its state in registers
// rather than around the rarer ways of filterLines. False once a write has
// failed; the counts are of no use then.
[[gnu::noinline]] bool passCompleteLines(LineReader& reader, RecordFilter& records,
                                         const OutputBuffer& output, FilterCounts& counts) {
  bool writing = true;
  std::uint64_t written = 0;
  counts.charsRead +=
      reader.forCompleteLines([&records](const char* start) { return records.leavesOut(start); },
                              [&](std::span<char> whole) {
                                written += records.pass(whole);
                                writing = !output.failed();
                                return writing;
                              });
  counts.charsWritten += written;
  return writing;
}

FilterResult filterLines(ByteSource& source, ByteSink& sink, const RunOptions& options,
                         const BlockSizes& blocks) {
  LineReader reader(source, blocks.read);
  OutputBuffer output(sink, blocks.write);
  RecordFilter records(options, output);
  FilterResult result;
  FilterCounts& counts = result.counts;
  // Counts a line passed on; false once a write has failed.
  const auto counted = [&counts, &output](std::size_t read, std::size_t written) {
    counts.charsRead += read;
    if (output.failed()) return false;
    counts.charsWritten += written;
    return true;
  };
  std::span<char> line;
  for (;;) {
    if (!passCompleteLines(reader, records, output, counts)) break;
    LineReader::Status status = reader.next(line);
    std::size_t written = 0;
    if (status == LineReader::Status::line) {
      written = records.pass(line);
    } else {
      if (status == LineReader::Status::longLineStart) {
        status = records.passLongLine(reader, line, written);
      } else if (status == LineReader::Status::piece) {
        written = records.passPiece(line);
      }
      if (status == LineReader::Status::piece && !reader.inPieces()) written += records.endPieces();
      if (status == LineReader::Status::ended) {
        counts.charsWritten += records.endPieces();
        if (!output.flush()) result.status = FilterStatus::writeFailed;
        return result;
      }
      if (status == LineReader::Status::failed) {
        result.status = FilterStatus::readFailed;
        return result;
      }
    }
    if (!counted(line.size(), written)) break;
  }
  result.status = FilterStatus::writeFailed;
  return result;
}

}  // namespace

FilterResult runFilterInDefaultBlocks(ByteSource& source, ByteSink& sink,
                                      const RunOptions& options) {
  return runFilterInBlocks(source, sink, options, {});
}

FilterResult runFilterInBlocks(ByteSource& source, ByteSink& sink, const RunOptions& options,
                               const BlockSizes& blocks) {
  try {
    return filterLines(source, sink, options, blocks);
  } catch (const std::bad_alloc&) {
    // A header record whose first field runs past its first block is held
    // whole, as is the changing part of a waypoint record; one larger than
    // the memory the process may use cannot be read.
    return {FilterStatus::readFailed, {}};
  }
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

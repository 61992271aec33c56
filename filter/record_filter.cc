#include <new>

#include "filter/filter.h"
#include "filter/header_check.h"
#include "filter/line_reader.h"
#include "filter/output_buffer.h"
#include "filter/waypoint.h"

namespace dravnik {
namespace {

// Hands a composed line to the output buffer piece by piece, for a line too
// long to be composed in one block.
class PieceWriter {
 public:
  explicit PieceWriter(OutputBuffer& output) : output_(output) {}
  void put(char c) { put(std::string_view(&c, 1)); }
  void put(std::string_view text) {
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
      : options_(options), output_(output) {}

  // Writes what stands for line in the output; returns its length in
  // characters (a line end counting as one), 0 when it is left out.
  std::size_t pass(std::span<char> line) {
    const std::string_view text(line.data(), line.size());
    if (text.size() < 2 || text[1] != ' ' || !rewriteEnabled_) return copy(text);
    switch (text[0]) {
      case 'G':
        rewriteEnabled_ = datumIsWgs(text);
        return copy(text);
      case 'U':
        rewriteEnabled_ = unitIsDegrees(text);
        return copy(text);
      case 'W':
        return writeWaypoint(line);
      case 'w':
        return options_.dropSymbolLines ? 0 : copy(text);
      default:
        return copy(text);
    }
  }

  // Whether a line that begins with start must be held whole: a waypoint
  // record to rewrite, or a header record to check. Any other line goes
  // through in pieces, as pass() would treat it whole.
  bool needsWholeLine(std::span<const char> start) const {
    return rewriteEnabled_ && start.size() >= 2 && start[1] == ' ' &&
           (start[0] == 'W' || start[0] == 'G' || start[0] == 'U');
  }

  // The first piece of a line that is not held whole; the rest follows in
  // passPiece calls. Returns what pass() returns.
  std::size_t passFirstPiece(std::span<const char> piece) {
    dropPieces_ = rewriteEnabled_ && options_.dropSymbolLines && piece.size() >= 2 &&
                  piece[0] == 'w' && piece[1] == ' ';
    return passPiece(piece);
  }
  std::size_t passPiece(std::span<const char> piece) {
    return dropPieces_ ? 0 : copy({piece.data(), piece.size()});
  }

 private:
  std::size_t copy(std::string_view text) {
    output_.put(text);
    return text.size();
  }

  // Composed straight into the output block, which saves copying the line
  // once more; a line too long for a block goes out in pieces.
  std::size_t writeWaypoint(std::span<char> line) {
    WaypointRecord record;
    if (!splitWaypointRecord(line, record)) return copy({line.data(), line.size()});
    shortenFields(record, options_);
    const std::span<char> room = output_.roomForLine(composedCapacity(line.size()));
    if (room.empty()) {
      PieceWriter pieces(output_);
      composeWaypointRecord(record, options_, pieces);
      return pieces.written();
    }
    BlockWriter block(room.data());
    composeWaypointRecord(record, options_, block);
    const auto length = static_cast<std::size_t>(block.end() - room.data());
    output_.commitLine(length);
    return length;
  }

  const RunOptions& options_;
  OutputBuffer& output_;
  bool rewriteEnabled_ = true;
  bool dropPieces_ = false;
};

// The rarer outcomes of LineReader::next: a line longer than a block, held
// whole or taken in pieces, and the later pieces. Sets written as pass()
// would; returns the reader's status after them.
LineReader::Status passLongLine(LineReader::Status status, LineReader& reader,
                                RecordFilter& records, std::span<char>& line,
                                std::size_t& written) {
  if (status == LineReader::Status::longLineStart) {
    if (records.needsWholeLine(line)) {
      status = reader.readWholeLine(line);
      if (status == LineReader::Status::line) written = records.pass(line);
      return status;
    }
    reader.takeFirstPiece(line);
    written = records.passFirstPiece(line);
    return LineReader::Status::piece;
  }
  if (status == LineReader::Status::piece) written = records.passPiece(line);
  return status;
}

FilterResult filterLines(ByteSource& source, ByteSink& sink, const RunOptions& options) {
  LineReader reader(source);
  OutputBuffer output(sink);
  RecordFilter records(options, output);
  FilterResult result;
  std::span<char> line;
  for (;;) {
    LineReader::Status status = reader.next(line);
    std::size_t written = 0;
    if (status == LineReader::Status::line) {
      written = records.pass(line);
    } else {
      status = passLongLine(status, reader, records, line, written);
      if (status == LineReader::Status::ended) break;
      if (status == LineReader::Status::failed) {
        result.status = FilterStatus::readFailed;
        return result;
      }
    }
    result.counts.charsRead += line.size();
    if (output.failed()) {
      result.status = FilterStatus::writeFailed;
      return result;
    }
    result.counts.charsWritten += written;
  }
  if (!output.flush()) result.status = FilterStatus::writeFailed;
  return result;
}

}  // namespace

FilterResult runFilter(ByteSource& source, ByteSink& sink, const RunOptions& options) {
  try {
    return filterLines(source, sink, options);
  } catch (const std::bad_alloc&) {
    // A waypoint or header record is held whole, so one larger than the
    // memory the process may use cannot be read.
    return {FilterStatus::readFailed, {}};
  }
}

}  // namespace dravnik

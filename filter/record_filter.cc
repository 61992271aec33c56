#include "filter/record_filter.h"

#include <algorithm>
#include <new>
#include <optional>

#include "filter/filter.h"
#include "filter/header_check.h"
#include "filter/line_reader.h"
#include "filter/output_buffer.h"
#include "filter/record_kind.h"
#include "filter/waypoint.h"
#include "filter/waypoint_pieces.h"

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

// What a stop shows of the header record that made it: from its letter to
// the end of its first field, or the whole record where it has none; the
// line end, which a field running to it holds, left out. A long run of
// spaces before the field is left out and counted instead.
[[gnu::cold]] RewriteStop stopAt(RewriteStopReason reason, std::string_view record,
                                 std::uint64_t line) {
  const std::string_view field = firstField(record);
  const auto fieldStart = field.empty() ? record.find_first_not_of(' ', 1)
                                        : static_cast<std::size_t>(field.data() - record.data());
  const std::size_t spaces =
      (fieldStart == std::string_view::npos ? record.size() : fieldStart) - 1;
  const auto fieldEnd = static_cast<std::size_t>(field.data() + field.size() - record.data());
  std::string_view shown = record.substr(0, field.empty() ? record.size() : fieldEnd);
  RewriteStop stop;
  if (shown.ends_with('\n')) {
    shown.remove_suffix(1);
    const std::string_view withoutLineEnd = record.substr(0, record.size() - 1);
    stop.failedByLineEnd = reason == RewriteStopReason::datumNotWgs ? datumIsWgs(withoutLineEnd)
                                                                    : unitIsDegrees(withoutLineEnd);
  }
  stop.reason = reason;
  stop.line = line;
  std::string_view rest = shown.substr(1);
  if (spaces > RewriteStop::kShownSpaces) {
    stop.spacesLeftOut = spaces;
    rest.remove_prefix(std::min(spaces, rest.size()));
  }
  stop.shown[0] = shown[0];
  const std::size_t restShown = std::min(rest.size(), RewriteStop::kShownBytes - 1);
  std::copy_n(rest.data(), restShown, stop.shown.data() + 1);
  stop.shownLength = 1 + restShown;
  stop.shownCut = rest.size() > restShown;
  return stop;
}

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
  bool holdsWhole(std::span<const char> start) const {
    const std::string_view text(start.data(), start.size());
    return rewriteEnabled_ && (isRecordOf(text, kDatumRecord) || isRecordOf(text, kUnitRecord)) &&
           !firstFieldEndsWithin(text);
  }

  // Takes the first piece of a line of which line shows the start, when
  // holdsWhole() is false; line becomes that piece. Returns what pass()
  // returns.
  std::size_t passFirstPiece(LineReader& reader, std::span<char>& line) {
    const bool isWaypoint = rewriteEnabled_ && startsRecord(line.data(), kWaypointRecord);
    dropPieces_ = leavesOut(line.data());
    // Being taken in pieces, the line is not yet counted among the line ends.
    const std::uint64_t lineNumber = reader.lineEnds() + 1;
    reader.takeFirstPiece(line);
    if (isWaypoint) {
      startWaypointPieces();
      return passPiece(line);
    }
    return pass(line, lineNumber);
  }

  std::size_t passPiece(std::span<const char> piece) {
    if (waypointPieces_) {
      const std::size_t before = pieceWriter_.written();
      waypointPieces_->feed(piece);
      abandonWhenOutOfMemory();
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
    abandonWhenOutOfMemory();
    spacesAdded_ += waypointPieces_->spaceAdded() ? 1 : 0;
    waypointPieces_.reset();
    return pieceWriter_.written() - before;
  }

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
  void stopRewriting(RewriteStopReason reason, std::string_view record, std::uint64_t lineNumber) {
    rewriteEnabled_ = false;
    dropsSymbolLines_ = false;
    stop_ = stopAt(reason, record, lineNumber);
  }

  static bool firstFieldEndsWithin(std::string_view start) {
    const std::string_view field = firstField(start);
    return !field.empty() && field.data() + field.size() < start.data() + start.size();
  }

  // The record cannot be shortened: its line would go out cut short. The
  // output stops there, which ends the run.
  void abandonWhenOutOfMemory() {
    if (!waypointPieces_->outOfMemory()) return;
    outOfMemory_ = true;
    output_.abandon();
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
                              [&](std::span<char> whole, std::uint64_t lineNumber) {
                                written += records.pass(whole, lineNumber);
                                writing = !output.failed();
                                return writing;
                              });
  counts.charsWritten += written;
  return writing;
}

// The push form, in this form of the core (filter/core_isa.h).
class ShortenerCore final : public Shortener {
 public:
  ShortenerCore(ByteSink& sink, const RunOptions& options, const BlockSizes& blocks)
      : options_(options),
        reader_(blocks.read),
        output_(sink, blocks.write),
        records_(options_, output_) {
    if (!reader_.wantsInput() || output_.failed()) failure_ = FilterStatus::readFailed;
  }

  std::span<char> inputRoom() override {
    if (failure_ || ended_) return {};
    const std::span<char> room = reader_.room();
    if (room.empty()) failure_ = FilterStatus::readFailed;  // the buffer could not grow
    return room;
  }

  bool push(std::size_t count) override {
    if (failure_ || ended_) return false;
    reader_.commit(count);
    return passLines();
  }

  FilterResult finish() override {
    if (!failure_ && !ended_) {
      reader_.endInput();
      passLines();
    }
    if (!failure_ && !output_.flush()) failure_ = FilterStatus::writeFailed;
    if (failure_) return {*failure_, counts_, records_.stop(), {}};
    return {FilterStatus::completed, counts_, records_.stop(), growth()};
  }

  FilterResult failRead() override {
    if (!failure_) failure_ = FilterStatus::readFailed;
    return {*failure_, counts_, records_.stop(), {}};
  }

 private:
  // Passes every line the input read so far completes; returns whether more
  // input is wanted.
  bool passLines() {
    std::span<char> line;
    for (;;) {
      if (!holdingWholeLine_ && !passCompleteLines(reader_, records_, output_, counts_)) {
        return stopWritingFailed();
      }
      std::size_t written = 0;
      bool leftOut = false;
      const std::uint64_t takenBefore = reader_.bytesTaken();
      switch (holdingWholeLine_ ? reader_.readWholeLine(line) : reader_.next(line)) {
        case LineReader::Status::line:
          holdingWholeLine_ = false;
          // The input's last line, which has no line end, is one past those taken.
          written = records_.pass(line, reader_.lineEnds() + (line.back() == '\n' ? 0 : 1));
          leftOut = written == 0;  // any line written has a character at least
          break;
        case LineReader::Status::longLineStart:
          if (records_.holdsWhole(line)) {
            holdingWholeLine_ = true;
            continue;
          }
          written = records_.passFirstPiece(reader_, line);
          leftOut = records_.dropsPieces();
          break;
        case LineReader::Status::piece:
          written = records_.passPiece(line);
          if (!reader_.inPieces()) written += records_.endPieces();
          leftOut = records_.dropsPieces();
          break;
        case LineReader::Status::needsInput:
          return true;
        case LineReader::Status::ended:
          counts_.charsWritten += records_.endPieces();
          ended_ = true;
          return false;
        case LineReader::Status::failed:
          failure_ = FilterStatus::readFailed;
          return false;
      }
      counts_.charsRead += line.size();
      if (leftOut) countLeftOut(line, reader_.bytesTaken() - takenBefore);
      if (output_.failed()) return stopWritingFailed();
      counts_.charsWritten += written;
    }
  }

  // A line, or the piece of one that ends it, left out here rather than in
  // the reader's run of complete lines; bytes of the input held it.
  void countLeftOut(std::span<const char> part, std::uint64_t bytes) {
    if (part.empty() || part.back() != '\n') return;
    ++leftOutOneByOne_.all;
    leftOutOneByOne_.crLf += bytes - part.size();
  }

  // Worked out from the counts rather than counted line by line, which
  // would cost each line a few instructions: the input's CR LF pairs are the
  // bytes taken beyond its characters, the line ends written are the bytes
  // put beyond the characters written. Of the input's line ends, those of
  // lines left out go out nowhere; every other one goes out once, and -c
  // adds any other line end that goes out.
  GrowthCauses growth() const {
    const LineReader::LineEnds& leftOutByReader = reader_.leftOutHere();
    const std::uint64_t leftOut = leftOutByReader.all + leftOutOneByOne_.all;
    const std::uint64_t crLfLeftOut = leftOutByReader.crLf + leftOutOneByOne_.crLf;
    const std::uint64_t kept = reader_.lineEnds() - leftOut;
    const std::uint64_t crLfKept = reader_.bytesTaken() - counts_.charsRead - crLfLeftOut;
    const std::uint64_t written = output_.bytesPut() - counts_.charsWritten;
    return {
        .lineFeedsWidened = kept - crLfKept,
        .spacesAdded = records_.spacesAdded(),
        .lineEndsAdded = written - kept,
    };
  }

  // The output stopped: a write failed, or a record outgrew the memory.
  bool stopWritingFailed() {
    failure_ = records_.outOfMemory() ? FilterStatus::readFailed : FilterStatus::writeFailed;
    return false;
  }

  const RunOptions options_;
  LineReader reader_;
  OutputBuffer output_;
  RecordFilter records_;
  FilterCounts counts_;
  // The line ends of lines left out that the reader did not count.
  LineReader::LineEnds leftOutOneByOne_;
  // A header record longer than a block, read whole before it is passed.
  bool holdingWholeLine_ = false;
  bool ended_ = false;
  std::optional<FilterStatus> failure_;
};

}  // namespace

std::unique_ptr<Shortener> makeShortenerInBlocks(ByteSink& sink, const RunOptions& options,
                                                 const BlockSizes& blocks) {
  return std::unique_ptr<Shortener>(new (std::nothrow) ShortenerCore(sink, options, blocks));
}

std::unique_ptr<Shortener> makeShortenerInDefaultBlocks(ByteSink& sink, const RunOptions& options) {
  return makeShortenerInBlocks(sink, options, {});
}

FilterResult runFilterInBlocks(ByteSource& source, ByteSink& sink, const RunOptions& options,
                               const BlockSizes& blocks) {
  ShortenerCore shortener(sink, options, blocks);
  return pullThrough(source, shortener);
}

}  // namespace DRAVNIK_CORE_ISA
}  // namespace dravnik

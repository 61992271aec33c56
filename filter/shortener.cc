// The core's push form: reads the input's lines from the reader's buffer,
// passes each through the record filter, and keeps the counts and the report
// of the run. runFilter is a loop over it.
#include "filter/shortener.h"

#include <new>
#include <optional>

#include "filter/filter.h"
#include "filter/line_reader.h"
#include "filter/output_buffer.h"
#include "filter/record_filter.h"

namespace dravnik {
inline namespace DRAVNIK_CORE_ISA {
namespace {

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

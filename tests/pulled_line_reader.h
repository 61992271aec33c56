// A LineReader fed from a ByteSource as the shortener's loop feeds it, for
// the tests and fuzzing of the reader: each call goes on until the reader has
// something other than Status::needsInput to give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "filter/filter.h"
#include "filter/line_reader.h"

namespace dravnik::testing {

class PulledLineReader {
 public:
  using Status = LineReader::Status;

  PulledLineReader(ByteSource& source, std::size_t blockSize)
      : source_(source), reader_(blockSize) {}

  Status next(std::span<char>& line) {
    return pulled([&] { return reader_.next(line); });
  }
  Status readWholeLine(std::span<char>& line) {
    return pulled([&] { return reader_.readWholeLine(line); });
  }
  void takeFirstPiece(std::span<char>& piece) { reader_.takeFirstPiece(piece); }
  bool inPieces() const { return reader_.inPieces(); }
  std::uint64_t lineEnds() const { return reader_.lineEnds(); }
  template <typename LeftOut, typename Visit>
  std::uint64_t forCompleteLines(LeftOut&& leftOut, Visit&& visit) {
    return reader_.forCompleteLines(leftOut, visit);
  }

 private:
  // A read failure of the source ends the reading, as it ends a run.
  template <typename Take>
  Status pulled(Take take) {
    for (;;) {
      if (readFailed_) return Status::failed;
      const Status status = take();
      if (status != Status::needsInput) return status;
      const std::span<char> room = reader_.room();
      const ByteSource::Result got = source_.read(room);
      if (got.failed) {
        readFailed_ = true;
      } else if (got.count == 0) {
        reader_.endInput();
      } else {
        reader_.commit(got.count);
      }
    }
  }

  ByteSource& source_;
  LineReader reader_;
  bool readFailed_ = false;
};

}  // namespace dravnik::testing

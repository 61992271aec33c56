/*
 * Checks the splitter by feeding it text in pieces and comparing what a recording reader was
 * handed. splitInPieces() pushes, finishes and returns the record; the tests then compare lines,
 * lengths, numbers or the closing report. Results must not depend on where the pieces are cut.
 */
#include "readers/line_splitter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace dravnik::readers {
namespace {

// Keeps what it is handed.
class RecordedReading final : public ProgramReading {
 public:
  struct Seen {
    std::string bytes;
    std::uint64_t length;
    bool lineFeed;
    std::uint64_t number;
    bool operator==(const Seen&) const = default;
  };

  void line(const Line& line) override {
    seen.push_back({std::string(line.bytes.begin(), line.bytes.end()), line.length, line.lineFeed,
                    line.number});
  }
  void end(std::uint64_t lines, bool endsWithLineFeed) override {
    endedWith = {lines, endsWithLineFeed};
  }
  const Outcome& outcome() const override { return outcome_; }

  std::vector<Seen> seen;
  // No test expects this count, so an end() that never ran would show.
  std::pair<std::uint64_t, bool> endedWith{~0ULL, false};

 private:
  Outcome outcome_;
};

RecordedReading splitInPieces(const std::string& bytes, std::size_t pieceSize) {
  RecordedReading recorded;
  const std::array<ProgramReading*, 1> programs{&recorded};
  LineSplitter splitter(programs);
  for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
    splitter.push(std::span<const char>(bytes).subspan(at, std::min(pieceSize, bytes.size() - at)));
  }
  splitter.finish();
  return recorded;
}

TEST(LineSplitter, SplitsAtLineFeedsKeepingCarriageReturnsWhateverThePieces) {
  const std::string bytes = "G  WGS 84\r\nU  1\n\nW  A\rB\r\nlast";
  const std::vector<RecordedReading::Seen> expected = {
      {"G  WGS 84\r", 10, true, 1}, {"U  1", 4, true, 2},  {"", 0, true, 3},
      {"W  A\rB\r", 7, true, 4},    {"last", 4, false, 5},
  };
  // Size 1 gathers each non-empty line byte by byte and brings each LF alone; 64 exceeds the 29
  // bytes, so all lines come from one push.
  for (const std::size_t pieceSize : {1, 2, 3, 7, 64}) {
    const RecordedReading recorded = splitInPieces(bytes, pieceSize);
    EXPECT_EQ(recorded.seen, expected) << "pieces of " << pieceSize;
    EXPECT_EQ(recorded.endedWith, std::make_pair(std::uint64_t{5}, false));
  }
}

TEST(LineSplitter, TellsHowTheFileEnds) {
  struct Case {
    std::string bytes;
    std::uint64_t lines;
    bool endsWithLineFeed;
  };
  // Empty input makes no push, so finish() reports 0 lines; in the last case b clears the flag its
  // LF had set.
  for (const Case& c :
       {Case{"", 0, false}, Case{"\n", 1, true}, Case{"a\n", 1, true}, Case{"a\nb", 2, false}}) {
    EXPECT_EQ(splitInPieces(c.bytes, 1).endedWith, std::make_pair(c.lines, c.endsWithLineFeed))
        << c.bytes;
  }
}

TEST(LineSplitter, ALongerLineIsSeenByItsFirstBytesAndItsLength) {
  const std::size_t length = Line::kHeldBytes + 10;
  const std::string bytes = std::string(length, 'x') + "\nW\n";
  // One push of everything leaves the cutting to pass(); a line that spans pushes is already cut
  // in hold().
  for (const std::size_t pieceSize : {std::size_t{4096}, bytes.size()}) {
    const RecordedReading recorded = splitInPieces(bytes, pieceSize);
    ASSERT_EQ(recorded.seen.size(), 2U);
    EXPECT_EQ(recorded.seen[0].bytes, std::string(Line::kHeldBytes, 'x'));
    EXPECT_EQ(recorded.seen[0].length, length);
    // The surplus bytes must neither spill into the next line nor shift its number.
    EXPECT_EQ(recorded.seen[1], (RecordedReading::Seen{"W", 1, true, 2}));
  }
}

}  // namespace
}  // namespace dravnik::readers

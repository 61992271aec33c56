#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "filter/filter.h"
#include "filter/shortener.h"
#include "tests/memory_streams.h"
#include "tests/option_sets.h"

namespace dravnik {
namespace {

using testing::keepingSymbols;
using testing::maximal;
using testing::MemorySink;
using testing::MemorySource;
using testing::withoutDescription;

// runFilter in the form of the core this test is built for (filter/core_isa.h):
// runFilter itself takes the AVX2 form wherever the processor has it, so
// that the other form would go untested there.
FilterResult runFilterHere(ByteSource& source, ByteSink& sink, const RunOptions& options) {
  return runFilterInBlocks(source, sink, options, {});
}

struct FilterCase {
  const char* what;
  std::string input;
  RunOptions options;
  std::string expected;
  std::uint64_t charsRead;
  std::uint64_t charsWritten;
  // Lines longer than a block: whether the reader had to hold one whole.
  bool heldWhole = false;
};

// Runs c with reads of at most piece bytes and checks bytes and counts;
// returns the largest room the filter offered the source.
std::size_t expectFiltered(const FilterCase& c, std::size_t piece) {
  MemorySource source(c.input, piece);
  MemorySink sink;
  const FilterResult result = runFilterHere(source, sink, c.options);
  EXPECT_EQ(result.status, FilterStatus::completed) << c.what;
  // Not EXPECT_EQ: some outputs are megabytes long.
  EXPECT_TRUE(sink.written == c.expected) << c.what << ", pieces of " << piece;
  EXPECT_EQ(result.counts.charsRead, c.charsRead) << c.what;
  EXPECT_EQ(result.counts.charsWritten, c.charsWritten) << c.what;
  return source.largestRoom;
}

const std::string kWaypoint =
    "W  P1 A 46.50\xBAN 11.0\xBA"
    "E 27-MAR-62 00:00:00 1400.000000 Gipfel\r\n";
const std::string kWaypointMaximal =
    "W  P1 A 46.5\xB0N 11\xB0"
    "E D T 1400 Gipfel\r\n";
const std::string kSymbol = "w Waypoint,0,0.0\r\n";
// Their lengths in characters, a CR LF counting as one.
constexpr std::uint64_t kW = 61;
constexpr std::uint64_t kM = 36;

const FilterCase kCases[] = {
    {"empty input", "", {}, "", 0, 0},
    {"header kept, symbol dropped", "G  WGS 84\r\nU  1\r\n" + kWaypoint + kSymbol, maximal(),
     "G  WGS 84\r\nU  1\r\n" + kWaypointMaximal, 10 + 5 + kW + 17, 10 + 5 + kM},
    {"symbol kept with +w", kSymbol, keepingSymbols(), kSymbol, 17, 17},
    {"a symbol record of its letter and space alone is dropped", "w ", {}, "", 2, 0},
    {"a waypoint record of six fields is copied, the next line apart", "W a b c d e f\r\nx\r\n",
     withoutDescription(), "W a b c d e f\r\nx\r\n", 16, 16},
    {"lone line feeds become CR LF",
     "G  WGS 84\nU  1\nx\n",
     {},
     "G  WGS 84\r\nU  1\r\nx\r\n",
     17,
     17},
    {"lone CR is an ordinary byte", "a\rb\r\n", {}, "a\rb\r\n", 4, 4},
    {"last line without line end", "x\r\ny", {}, "x\r\ny", 3, 3},
    {"altitude carrying the line end, description dropped: an empty line follows",
     "W  a b c d e f 1.50\r\nx\r\n", withoutDescription(), "W  a b c d D T 1.50\r\n\r\nx\r\n",
     20 + 2, 21 + 2},
    {"no header: rewritten throughout", kWaypoint + kSymbol, maximal(), kWaypointMaximal, kW + 17,
     kM},
    {"failed datum is copied, then nothing is rewritten", "G  WGS84\r\n" + kWaypoint + kSymbol,
     maximal(), "G  WGS84\r\n" + kWaypoint + kSymbol, 9 + kW + 17, 9 + kW + 17},
    {"failed unit switches rewriting off", "U  0\r\n" + kWaypoint + kSymbol, maximal(),
     "U  0\r\n" + kWaypoint + kSymbol, 5 + kW + 17, 5 + kW + 17},
    {"every header is checked", "G  WGS 84\r\nU  1\r\nG  NAD27\r\n" + kWaypoint, maximal(),
     "G  WGS 84\r\nU  1\r\nG  NAD27\r\n" + kWaypoint, 10 + 5 + 9 + kW, 10 + 5 + 9 + kW},
    {"lower-case g and u are ordinary records", "g  x\r\nu  7\r\n" + kWaypoint, maximal(),
     "g  x\r\nu  7\r\n" + kWaypointMaximal, 5 + 5 + kW, 5 + 5 + kM},
    {"no record without a space second",
     "W\tx\r\nw\r\n\r\nWx y\r\n",
     {},
     "W\tx\r\nw\r\n\r\nWx y\r\n",
     4 + 2 + 1 + 5,
     4 + 2 + 1 + 5},
    {"bytes after 0x1A are ignored", "x\r\n\x1Aw  y\r\nz", {}, "x\r\n", 2, 2},
    {"NUL bytes are copied and counted",
     std::string("a\0b\r\n", 5),
     {},
     std::string("a\0b\r\n", 5),
     4,
     4},
};

TEST(RunFilter, FiltersWholeFiles) {
  for (const FilterCase& c : kCases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, MemorySource::kNever}) {
      expectFiltered(c, piece);
    }
  }
}

TEST(RunFilter, LongLinesAreOneRecord) {
  // A description that would, cut at 254 characters, start records of its own.
  const std::string description = std::string(240, 'x') + " w G  NAD27 " + std::string(300, 'y');
  const std::string input =
      "W  a b 1.0\xBAN 2.0\xBA"
      "E d t 3.0 " +
      description + "\r\nw  sym\r\n" + kWaypoint;
  MemorySource source(input);
  MemorySink sink;
  const FilterResult result = runFilterHere(source, sink, maximal());
  EXPECT_EQ(result.status, FilterStatus::completed);
  EXPECT_EQ(sink.written,
            "W  a b 1\xB0N 2\xB0"
            "E D T 3 " +
                description + "\r\n" + kWaypointMaximal);
}

TEST(RunFilter, DroppingDescriptionOfLongLineLeavesNoStrayLine) {
  RunOptions options = maximal();
  options.dropComment = true;
  const std::string input =
      "W  a b 1.0\xBAN 2.0\xBA"
      "E d t 3.0 " +
      std::string(1000, 'z') + "\r\n";
  MemorySource source(input);
  MemorySink sink;
  runFilterHere(source, sink, options);
  EXPECT_EQ(sink.written,
            "W  a b 1\xB0N 2\xB0"
            "E D T 3\r\n");
}

// Lines longer than the reader's block go through in pieces, with the bytes
// and counts they would have whole; only a header record whose start leaves
// open what becomes of it is held whole.
TEST(RunFilter, LinesLongerThanABlock) {
  const std::string big(std::size_t{600} * 1024, 'x');
  const std::uint64_t n = big.size();
  const std::string waypoint =
      "W  a b 1.0\xBAN 2.0\xBA"
      "E d t 3.0 " +
      big + " end\r\n";
  const std::string shortened =
      "W  a b 1\xB0N 2\xB0"
      "E D T 3 " +
      big + " end\r\n";
  const std::string unit = "U  " + std::string(big.size(), '0') + "1\r\n";
  // Longer than an output block, but shorter than the reader's two blocks, so
  // that the whole record can lie in the reader's buffer.
  const std::string description(300'000, 'x');
  const std::uint64_t d = description.size();
  const FilterCase cases[] = {
      {"another line is copied", big + "\r\n" + kSymbol, keepingSymbols(), big + "\r\n" + kSymbol,
       n + 1 + 17, n + 1 + 17, false},
      {"a symbol record is dropped", "w " + big + "\r\nx\r\n", {}, "x\r\n", n + 3 + 2, 2, false},
      {"a symbol record is kept with +w", "w " + big, keepingSymbols(), "w " + big, n + 2, n + 2,
       false},
      {"a waypoint record is copied once rewriting is off", "G  NAD27\r\n" + waypoint, maximal(),
       "G  NAD27\r\n" + waypoint, 9 + n + 32, 9 + n + 32, false},
      {"a symbol record is copied once rewriting is off",
       "U  2\r\nw " + big,
       {},
       "U  2\r\nw " + big,
       5 + n + 2,
       5 + n + 2,
       false},
      {"a waypoint record, its description in pieces", waypoint, maximal(), shortened, n + 32,
       n + 26, false},
      {"a waypoint record longer than an output block, read at once",
       "W  P A 46.50\xBAN 11.0\xBA"
       "E 27-MAR-62 00:00:00 1400.000000 " +
           description + "\r\n",
       maximal(),
       "W  P A 46.5\xB0N 11\xB0"
       "E D T 1400 " +
           description + "\r\n",
       d + 54, d + 29, false},
      {"a waypoint record without its description", waypoint + kSymbol, withoutDescription(),
       "W  a b 1\xB0N 2\xB0"
       "E D T 3\r\n",
       n + 32 + 17, 21, false},
      {"a waypoint record whose name is long", "W  " + big + " b c d e f 1.50 desc\r\n",
       withoutDescription(), "W  " + big + " b c d D T 1.5\r\n", n + 24, n + 18, false},
      // Held from the first space or field that the composed line changes.
      {"a long name after three spaces", "W   " + big + " b c d e f 1.50 desc\r\n",
       withoutDescription(), "W  " + big + " b c d D T 1.5\r\n", n + 25, n + 18, false},
      {"a long name, two spaces after it",
       "W  " + big + "  b c d e f 1.50\r\n",
       {},
       "W  " + big + " b c d e f 1.50\r\n",
       n + 20,
       n + 19,
       false},
      {"a long run of spaces",
       "W  a" + std::string(big.size(), ' ') + "b c d e f 1.50\r\n",
       {},
       "W  a b c d e f 1.50\r\n",
       n + 19,
       20,
       false},
      {"a long latitude, trimmed", "W  a b 1." + std::string(big.size(), '0') + "\xBAN 2 d t 3\r\n",
       maximal(), "W  a b 1\xB0N 2 D T 3\r\n", n + 20, 19, false},
      {"the seventh field running to the line's end", "W  " + big + " b c d e f 1.50\r\n",
       withoutDescription(), "W  " + big + " b c d D T 1.50\r\n\r\n", n + 19, n + 20, false},
      // Fewer than seven fields: the line as it stands.
      {"a long name and fewer fields, some held", "W  " + big + " b c  d\r\n", maximal(),
       "W  " + big + " b c  d\r\n", n + 11, n + 11, false},
      {"a long name and fewer fields, none held", "W  " + big + " b\r\n", maximal(),
       "W  " + big + " b\r\n", n + 6, n + 6, false},
      {"a long name and spaces at the input's end", "W  " + big + " b  ", maximal(),
       "W  " + big + " b  ", n + 7, n + 7, false},
      {"a datum record whose first field ends in the start",
       "G  WGS " + big + "\r\n" + kSymbol,
       {},
       "G  WGS " + big + "\r\n",
       n + 8 + 17,
       n + 8,
       false},
      {"a datum record is checked whole",
       "G  " + big + "\r\n" + kSymbol,
       {},
       "G  " + big + "\r\n" + kSymbol,
       n + 4 + 17,
       n + 4 + 17,
       true},
      // Its start, all zeros, would read as unit 0 and stop the rewriting.
      {"a unit record is checked whole", unit + kWaypoint, maximal(), unit + kWaypointMaximal,
       n + 5 + kW, n + 5 + kM, true},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{1000}, MemorySource::kNever}) {
      EXPECT_EQ(expectFiltered(c, piece) > big.size(), c.heldWhole) << c.what;
    }
  }
}

TEST(RunFilter, ReadFailureIsReported) {
  const std::string input = "G  WGS 84\r\nU  1\r\n";
  const struct {
    std::size_t failAfter;
    std::uint64_t charsRead;  // the part line is not counted
  } cases[] = {{0, 0}, {14, 10}, {11, 10}, {input.size(), 15}};
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, MemorySource::kNever}) {
      MemorySource source(input, piece, c.failAfter);
      MemorySink sink;
      const FilterResult result = runFilterHere(source, sink, {});
      EXPECT_EQ(result.status, FilterStatus::readFailed) << "failing after " << c.failAfter;
      EXPECT_EQ(result.counts.charsRead, c.charsRead) << "failing after " << c.failAfter;
    }
  }
}

// AddressSanitizer reserves its shadow memory up front: a limit of the
// address space does not leave it room.
#if defined(__SANITIZE_ADDRESS__)
#define DRAVNIK_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAVNIK_ADDRESS_SANITIZED 1
#endif
#endif

#if defined(__linux__) && !defined(DRAVNIK_ADDRESS_SANITIZED)
// A record that starts with start and whose field then runs on for ever.
class EndlessField : public ByteSource {
 public:
  explicit EndlessField(std::string_view start) : start_(start) {}
  Result read(std::span<char> buffer) override {
    // A bound, so that a core that never runs out of memory ends the test.
    static constexpr std::uint64_t kMost = std::uint64_t{4} << 30;
    if (delivered_ >= kMost) return {0, false};
    std::size_t count = 0;
    for (; count < buffer.size() && delivered_ < start_.size(); ++count) {
      buffer[count] = start_[delivered_++];
    }
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(count), buffer.end(), '0');
    delivered_ += buffer.size() - count;
    return {buffer.size(), false};
  }

 private:
  std::string_view start_;
  std::uint64_t delivered_ = 0;
};

// The process's address space from now on may grow by 64 MiB at most.
void limitMemoryGrowth() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  const std::uint64_t limit =
      pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + (64 << 20);
  const rlimit bound{limit, limit};
  setrlimit(RLIMIT_AS, &bound);
}

// A record held whole or from a field on, larger than the memory the process
// may use, ends the run as a read failure; nothing is thrown, as the page is
// built without exception handling.
TEST(RunFilterDeathTest, RecordBeyondTheMemoryIsAReadFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A header record whose first field runs past a block is held whole; a
  // latitude is held, as its zeros may go.
  for (const std::string_view start : {"G  WGS", "W  P A 1."}) {
    EXPECT_EXIT(
        {
          limitMemoryGrowth();
          EndlessField source(start);
          MemorySink sink;
          std::exit(static_cast<int>(runFilterHere(source, sink, maximal()).status));
        },
        ::testing::ExitedWithCode(static_cast<int>(FilterStatus::readFailed)), "")
        << start;
  }
}
#endif

TEST(RunFilter, WriteFailureStopsAtOnce) {
  std::string input;
  for (int i = 0; i < 50000; ++i) input += kWaypoint;
  MemorySource source(input, 4096);
  MemorySink sink(0);
  const FilterResult result = runFilterHere(source, sink, {});
  EXPECT_EQ(result.status, FilterStatus::writeFailed);
  EXPECT_EQ(sink.writeCalls, 1);
  EXPECT_LT(source.bytesDelivered(), input.size());
}

TEST(RunFilter, WriteFailureAtTheLastFlushIsReported) {
  MemorySource source(kWaypoint);
  MemorySink sink(10);
  EXPECT_EQ(runFilterHere(source, sink, {}).status, FilterStatus::writeFailed);
}

// The push form as the page drives it: the input written into the room the
// core offers, in any split, and no more input wanted after the end mark.
TEST(Shortener, PushedInputGivesTheSameOutputAsAWholeRun) {
  const std::string input = "G  WGS 84\r\nU  1\r\n" + kWaypoint + kSymbol + kWaypoint;
  const std::string expected = "G  WGS 84\r\nU  1\r\n" + kWaypointMaximal + kWaypointMaximal;
  for (const std::size_t split : {std::size_t{1}, std::size_t{7}, input.size()}) {
    MemorySink sink;
    const std::unique_ptr<Shortener> shortener =
        makeShortenerInBlocks(sink, maximal(), {.read = 16, .write = 16});
    ASSERT_TRUE(shortener);
    for (std::size_t at = 0; at < input.size();) {
      const std::span<char> room = shortener->inputRoom();
      ASSERT_FALSE(room.empty());
      const std::size_t count = std::min({split, room.size(), input.size() - at});
      std::copy_n(input.data() + at, count, room.data());
      at += count;
      EXPECT_TRUE(shortener->push(count));
    }
    const FilterResult result = shortener->finish();
    EXPECT_EQ(result.status, FilterStatus::completed);
    EXPECT_EQ(sink.written, expected) << "pushed in parts of " << split;
  }
}

TEST(Shortener, WantsNoMoreInputAfterTheEndMark) {
  const std::string input = kWaypoint + "\x1A" + kWaypoint;
  MemorySink sink;
  const std::unique_ptr<Shortener> shortener = makeShortener(sink, {});
  const std::span<char> room = shortener->inputRoom();
  std::copy(input.begin(), input.end(), room.data());
  EXPECT_FALSE(shortener->push(input.size()));
  EXPECT_TRUE(shortener->inputRoom().empty());
  const FilterResult result = shortener->finish();
  EXPECT_EQ(result.status, FilterStatus::completed);
  EXPECT_EQ(sink.written, kWaypoint);
}

TEST(Shortener, ReadFailureEndsTheRun) {
  MemorySink sink;
  const std::unique_ptr<Shortener> shortener = makeShortener(sink, {});
  const std::span<char> room = shortener->inputRoom();
  std::copy(kWaypoint.begin(), kWaypoint.end(), room.data());
  EXPECT_TRUE(shortener->push(kWaypoint.size()));
  EXPECT_EQ(shortener->failRead().status, FilterStatus::readFailed);
  EXPECT_TRUE(shortener->inputRoom().empty());
  EXPECT_EQ(shortener->finish().status, FilterStatus::readFailed);
}

// AddressSanitizer ends the process on a request larger than it can serve,
// where the C library's allocator returns null.
#if !defined(DRAVNIK_ADDRESS_SANITIZED)
// Without its reading buffer or its output block the run can take no input,
// and pushing some would have nowhere to go.
TEST(Shortener, BlockThatCannotBeHadIsAReadFailure) {
  constexpr std::size_t kBeyondAnyMemory = std::size_t{1} << 62;
  for (const BlockSizes& blocks : {BlockSizes{.read = kBeyondAnyMemory, .write = 16},
                                   BlockSizes{.read = 16, .write = kBeyondAnyMemory}}) {
    const bool readBlock = blocks.read == kBeyondAnyMemory;
    MemorySink sink;
    const std::unique_ptr<Shortener> shortener = makeShortenerInBlocks(sink, {}, blocks);
    ASSERT_TRUE(shortener);
    EXPECT_TRUE(shortener->inputRoom().empty()) << (readBlock ? "read block" : "write block");
    EXPECT_EQ(shortener->finish().status, FilterStatus::readFailed)
        << (readBlock ? "read block" : "write block");
  }
}
#endif

TEST(CompressionPercent, TruncatedWholePercent) {
  const struct {
    std::uint64_t read, written, percent;
  } cases[] = {
      {200, 150, 75},
      {200, 200, 100},
      {10000, 2999, 29},
      {3, 2, 66},
      {0, 0, 100},
      // Beyond 32 bits: 5 GiB in, 2.5 GiB out.
      {5ull << 30, 5ull << 29, 50},
      {100000000, 99999999, 99},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compressionPercent({c.read, c.written}), c.percent) << c.read << " " << c.written;
  }
}

}  // namespace
}  // namespace dravnik

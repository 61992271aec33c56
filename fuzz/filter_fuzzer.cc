// The whole filter in memory: any bytes as the input file, the first bytes
// choosing the options and the block sizes. Checks what must hold for every
// input, without a second implementation of the record rules: the counts,
// the line ends, the copied tail after a failed header check, that every
// rewritten waypoint record keeps its values, that a record longer than a
// block, composed piece by piece, comes out as it would whole, and the run's
// report of the header that stopped the rewriting and of what lengthened the
// output. Blocks are small, so that line ends fall on block boundaries and no
// run sets up large buffers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filter/filter.h"
#include "filter/header_check.h"
#include "filter/shortener.h"
#include "filter/waypoint.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/record_model.h"
#include "tests/memory_streams.h"
#include "tests/padded_text.h"

namespace dravnik::fuzz {
namespace {

using testing::MemorySink;
using testing::MemorySource;

struct Run {
  FilterResult result;
  std::string output;
};

Run runOn(std::string_view bytes, std::size_t piece, const RunOptions& options,
          const BlockSizes& blocks) {
  MemorySource source(bytes, piece);
  MemorySink sink;
  const FilterResult result = runFilterInBlocks(source, sink, options, blocks);
  return {result, sink.written};
}

// Block sizes of 1 to 64 bytes from one byte of the input.
BlockSizes blocksFrom(std::uint8_t choice) {
  return {static_cast<std::size_t>(choice % 64) + 1, static_cast<std::size_t>(choice / 4) + 2};
}

bool isRecord(std::string_view line, char letter) {
  return line.size() >= 2 && line[0] == letter && line[1] == ' ';
}

// The first datum or unit record that fails its check: from it on, every
// line is copied unchanged. lines.size() when there is none.
std::size_t firstFailedHeader(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (isRecord(lines[i], 'G') && !datumIsWgs(lines[i])) return i;
    if (isRecord(lines[i], 'U') && !unitIsDegrees(lines[i])) return i;
  }
  return lines.size();
}

// In-memory form of the output: every line end went out as CR LF.
std::string outputInMemory(std::string_view output) {
  std::string text;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
    check(output[i] != '\n' || (i > 0 && output[i - 1] == '\r'), "every line end is CR LF");
    text.push_back(output[i]);
  }
  return text;
}

// The output lines in order, each handed out once.
class OutputLines {
 public:
  explicit OutputLines(std::string_view text) : rest_(text) {}
  std::string_view next() {
    const std::size_t lineFeed = rest_.find('\n');
    const std::size_t length = lineFeed == std::string_view::npos ? rest_.size() : lineFeed + 1;
    const std::string_view line = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return line;
  }

 private:
  std::string_view rest_;
};

// A rewritten waypoint record keeps the values of its fields: name and second
// field byte for byte, the coordinates and the altitude as numbers, date and
// time unless replaced.
void checkRewrittenRecord(std::string_view source, const std::optional<SplitRecord>& before,
                          std::string_view composed, const RunOptions& options) {
  if (!before) {
    check(composed == source, "a record of fewer than seven fields is copied");
    return;
  }
  // A line longer than a block is composed as its pieces come; it must come
  // out as the whole line composed at once.
  testing::PaddedText line(source);
  std::vector<char> whole(composedCapacity(source.size()));
  std::string_view expected = rewriteWaypointRecord(line.text(), options, whole);
  // With -c an altitude that carried the line end is followed by a line end
  // of its own, which the output holds as a line.
  if (const std::size_t lineEnd = expected.find('\n'); lineEnd != std::string_view::npos) {
    expected = expected.substr(0, lineEnd + 1);
  }
  check(composed == expected, "a record in pieces is composed as a whole one");
  const std::optional<SplitRecord> after = splitRecord(composed);
  check(after.has_value(), "a rewritten record keeps seven fields");
  const auto& in = before->fields;
  const auto& out = after->fields;
  check(out[kName] == in[kName] && out[kSecond] == in[kSecond], "the name is kept");
  // Without -n every field is kept byte for byte.
  const auto coordinateKept = [&options](std::string_view before, std::string_view after) {
    return options.trimNumbers ? coordinateKeepsValue(before, after) : after == before;
  };
  const auto numberKept = [&options](std::string_view before, std::string_view after) {
    return options.trimNumbers ? numberKeepsValue(before, after) : after == before;
  };
  check(coordinateKept(in[kLatitude], out[kLatitude]), "the latitude keeps its value");
  check(coordinateKept(in[kLongitude], out[kLongitude]), "the longitude keeps its value");
  check(out[kDate] == (options.replaceDate ? "D" : in[kDate]), "the date is kept or D");
  check(out[kTime] == (options.replaceTime ? "T" : in[kTime]), "the time is kept or T");
  const std::string_view altitudeBefore = in[kAltitude];
  const std::string_view altitudeAfter = out[kAltitude];
  check(numberKept(altitudeBefore, altitudeAfter) ||
            (options.dropComment && altitudeAfter.ends_with('\n') &&
             numberKept(altitudeBefore, altitudeAfter.substr(0, altitudeAfter.size() - 1))),
        "the altitude keeps its value");
}

// Walks the input lines before the first failed header check beside the
// output lines made of them.
void checkLinesKeepTheirValues(const std::vector<std::string>& lines, std::size_t failed,
                               std::string_view text, const RunOptions& options) {
  OutputLines output(text);
  for (std::size_t i = 0; i < failed; ++i) {
    const std::string_view line = lines[i];
    if (isRecord(line, 'w') && options.dropSymbolLines) continue;
    const std::string_view written = output.next();
    if (!isRecord(line, 'W')) {
      check(written == line, "a line other than a waypoint record is copied");
      continue;
    }
    const std::optional<SplitRecord> record = splitRecord(line);
    checkRewrittenRecord(line, record, written, options);
    // With -c, an altitude that carried the line end is followed by an empty line.
    if (options.dropComment && record && !record->description && line.ends_with('\n')) {
      check(output.next() == "\n", "the appended line end follows");
    }
  }
}

// The model's line ends, by the input's lines: true where a lone LF ended
// the line, false for a CR LF or no line end.
std::vector<bool> loneLineFeeds(std::string_view bytes) {
  std::vector<bool> lone;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t lineFeed = bytes.find('\n', at);
    if (lineFeed == std::string_view::npos) {
      lone.push_back(false);
      break;
    }
    lone.push_back(lineFeed == at || bytes[lineFeed - 1] != '\r');
    at = lineFeed + 1;
  }
  return lone;
}

// The header record at failed stopped the rewriting: the stop names its line
// and shows it up to the end of its first field.
void checkStop(const std::vector<std::string>& lines, std::size_t failed, const RewriteStop& stop) {
  if (failed == lines.size()) {
    check(stop.reason == RewriteStopReason::none && stop.line == 0 && stop.shownLength == 0,
          "no stop without a failed header check");
    return;
  }
  std::string_view record = lines[failed];
  const bool lineEnd = record.ends_with('\n');
  if (lineEnd) record.remove_suffix(1);
  const std::size_t fieldStart = std::min(record.find_first_not_of(' ', 2), record.size());
  const std::size_t end = fieldStart == record.size()
                              ? record.size()
                              : std::min(record.find(' ', fieldStart), record.size());
  // A long run of spaces before the field is counted, not shown.
  const std::size_t spaces = fieldStart - 1;
  const bool spacesLeftOut = spaces > RewriteStop::kShownSpaces;
  const std::string shown = std::string(record.substr(0, 1)) +
                            std::string(record.substr(spacesLeftOut ? fieldStart : 1,
                                                      end - (spacesLeftOut ? fieldStart : 1)));
  const bool datum = lines[failed][0] == 'G';
  check(stop.reason == (datum ? RewriteStopReason::datumNotWgs : RewriteStopReason::unitNotDegrees),
        "the stop names the header");
  check(stop.line == failed + 1, "the stop names the header's line");
  check(stop.shownCut == (shown.size() > RewriteStop::kShownBytes) &&
            std::string_view(stop.shown.data(), stop.shownLength) ==
                std::string_view(shown).substr(0, RewriteStop::kShownBytes),
        "the stop shows the header up to its first field's end");
  check(stop.spacesLeftOut == (spacesLeftOut ? spaces : 0),
        "the stop counts the spaces it leaves out");
  // Only a datum WGS can fail for its line end alone.
  const bool wgsAtLineEnd =
      datum && lineEnd && end == record.size() && record.substr(fieldStart) == "WGS";
  check(stop.failedByLineEnd == wgsAtLineEnd, "the stop tells a WGS failed by its line end");
}

// Each cause counted line by line from the model, before and after the
// failed header check.
void checkGrowth(const std::vector<std::string>& lines, const std::vector<bool>& lone,
                 std::size_t failed, const RunOptions& options, const GrowthCauses& growth) {
  GrowthCauses expected;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const bool rewritten = i < failed;
    if (rewritten && isRecord(line, 'w') && options.dropSymbolLines) continue;
    if (lone[i]) ++expected.lineFeedsWidened;
    if (!rewritten || !isRecord(line, 'W')) continue;
    const std::optional<SplitRecord> record = splitRecord(line);
    if (!record) continue;
    if (line[2] != ' ') ++expected.spacesAdded;
    if (options.dropComment && (!record->description || !line.ends_with('\n'))) {
      ++expected.lineEndsAdded;
    }
  }
  check(growth.lineFeedsWidened == expected.lineFeedsWidened, "lone line feeds widened");
  check(growth.spacesAdded == expected.spacesAdded, "spaces added after the W");
  check(growth.lineEndsAdded == expected.lineEndsAdded, "line ends added by -c");
}

}  // namespace

void checkOneInput(FuzzInput& input) {
  const RunOptions options = optionsFromBits(input.takeByte());
  const std::uint8_t piece = input.takeByte();
  const std::uint8_t blocks = input.takeByte();
  const std::string_view bytes = input.rest();

  const Run whole = runOn(bytes, MemorySource::kNever, options, blocksFrom(blocks));
  check(whole.result.status == FilterStatus::completed, "a memory run completes");

  const std::vector<std::string> lines = inMemoryLines(beforeEndMark(bytes));
  const std::string text = outputInMemory(whole.output);
  check(whole.result.counts.charsRead == joined(lines).size(), "charsRead counts the input");
  check(whole.result.counts.charsWritten == text.size(), "charsWritten counts the output");

  const std::size_t failed = firstFailedHeader(lines);
  const std::string copiedTail = joined(std::span(lines).subspan(failed));
  check(text.ends_with(copiedTail), "after a failed header check everything is copied");
  const std::string_view rewritten =
      std::string_view(text).substr(0, text.size() - copiedTail.size());
  checkLinesKeepTheirValues(lines, failed, rewritten, options);
  checkStop(lines, failed, whole.result.stop);
  checkGrowth(lines, loneLineFeeds(beforeEndMark(bytes)), failed, options, whole.result.growth);

  const Run inPieces = runOn(bytes, piece == 0 ? MemorySource::kNever : piece, options,
                             blocksFrom(static_cast<std::uint8_t>(blocks * 7 + 13)));
  check(inPieces.output == whole.output, "output independent of read and block sizes");
  check(inPieces.result.counts.charsRead == whole.result.counts.charsRead &&
            inPieces.result.counts.charsWritten == whole.result.counts.charsWritten,
        "counts independent of read and block sizes");
  const RewriteStop& stop = inPieces.result.stop;
  check(stop.reason == whole.result.stop.reason && stop.line == whole.result.stop.line &&
            stop.shownLength == whole.result.stop.shownLength &&
            stop.spacesLeftOut == whole.result.stop.spacesLeftOut &&
            stop.failedByLineEnd == whole.result.stop.failedByLineEnd,
        "stop independent of read and block sizes");
  const GrowthCauses& growth = inPieces.result.growth;
  check(growth.lineFeedsWidened == whole.result.growth.lineFeedsWidened &&
            growth.spacesAdded == whole.result.growth.spacesAdded &&
            growth.lineEndsAdded == whole.result.growth.lineEndsAdded,
        "growth independent of read and block sizes");
}

}  // namespace dravnik::fuzz

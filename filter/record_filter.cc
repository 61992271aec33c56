#include "filter/record_filter.h"

#include <new>
#include <vector>

#include "filter/filter.h"
#include "filter/header_check.h"
#include "filter/line_reader.h"
#include "filter/output_buffer.h"
#include "filter/waypoint.h"

namespace dravnik {
namespace {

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

 private:
  std::size_t copy(std::string_view text) {
    output_.put(text);
    return text.size();
  }

  // Composed straight into the output block, which saves copying the line
  // once more; a line too long for a block is composed aside.
  std::size_t writeWaypoint(std::span<char> line) {
    const std::size_t capacity = composedCapacity(line.size());
    const std::span<char> room = output_.roomForLine(capacity);
    if (room.empty()) return copy(rewriteWaypointRecord(line, options_, composedAside(capacity)));
    const std::string_view composed = rewriteWaypointRecord(line, options_, room);
    if (composed.data() != room.data()) return copy(composed);  // the line as it was
    output_.commitLine(composed.size());
    return composed.size();
  }

  std::span<char> composedAside(std::size_t capacity) {
    if (aside_.size() < capacity) aside_.resize(capacity);
    return aside_;
  }

  const RunOptions& options_;
  OutputBuffer& output_;
  bool rewriteEnabled_ = true;
  std::vector<char> aside_;
};

}  // namespace

namespace {

FilterResult filterLines(ByteSource& source, ByteSink& sink, const RunOptions& options,
                         const BlockSizes& blocks) {
  LineReader reader(source, blocks.read);
  OutputBuffer output(sink, blocks.write);
  RecordFilter records(options, output);
  FilterResult result;
  std::span<char> line;
  for (;;) {
    const LineReader::Status status = reader.next(line);
    if (status == LineReader::Status::ended) break;
    if (status == LineReader::Status::failed) {
      result.status = FilterStatus::readFailed;
      return result;
    }
    result.counts.charsRead += line.size();
    const std::size_t written = records.pass(line);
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
  return runFilterInBlocks(source, sink, options, {});
}

FilterResult runFilterInBlocks(ByteSource& source, ByteSink& sink, const RunOptions& options,
                               const BlockSizes& blocks) {
  try {
    return filterLines(source, sink, options, blocks);
  } catch (const std::bad_alloc&) {
    // A line is held whole, so one larger than the memory the process may
    // use cannot be read.
    return {FilterStatus::readFailed, {}};
  }
}

}  // namespace dravnik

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
  explicit RecordFilter(const RunOptions& options) : options_(options) {}

  // The line to write in place of line; empty when it is left out.
  std::string_view filter(std::span<char> line) {
    const std::string_view text(line.data(), line.size());
    if (text.size() < 2 || text[1] != ' ' || !rewriteEnabled_) return text;
    switch (text[0]) {
      case 'G':
        rewriteEnabled_ = datumIsWgs(text);
        return text;
      case 'U':
        rewriteEnabled_ = unitIsDegrees(text);
        return text;
      case 'W':
        return rewriteWaypointRecord(line, options_, composedRoomFor(line.size()));
      case 'w':
        return options_.dropSymbolLines ? std::string_view() : text;
      default:
        return text;
    }
  }

 private:
  // Grows only when a longer waypoint line comes, so steady state allocates nothing.
  std::span<char> composedRoomFor(std::size_t lineLength) {
    const std::size_t needed = composedCapacity(lineLength);
    if (composed_.size() < needed) composed_.resize(needed);
    return composed_;
  }

  const RunOptions& options_;
  bool rewriteEnabled_ = true;
  std::vector<char> composed_ = std::vector<char>(512);
};

}  // namespace

FilterResult runFilter(ByteSource& source, ByteSink& sink, const RunOptions& options) {
  LineReader reader(source);
  OutputBuffer output(sink);
  RecordFilter records(options);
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
    const std::string_view kept = records.filter(line);
    if (kept.empty()) continue;
    output.put(kept);
    if (output.failed()) {
      result.status = FilterStatus::writeFailed;
      return result;
    }
    result.counts.charsWritten += kept.size();
  }
  if (!output.flush()) result.status = FilterStatus::writeFailed;
  return result;
}

}  // namespace dravnik

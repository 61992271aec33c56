#include <algorithm>
#include <cstring>

#include "filter/filter.h"
#include "filter/line_reader.h"
#include "filter/record_kind.h"

namespace dravnik {

void WaypointPreview::push(std::span<const char> bytes) {
  while (!ended_ && !bytes.empty()) {
    const auto* const lineFeed =
        static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    const std::span<const char> part =
        lineFeed == nullptr ? bytes
                            : bytes.first(static_cast<std::size_t>(lineFeed - bytes.data()));
    // The end mark ends the input, within a line as anywhere.
    const auto* const mark =
        static_cast<const char*>(std::memchr(part.data(), LineReader::kEndOfFileMark, part.size()));
    if (mark != nullptr) {
      take(part.first(static_cast<std::size_t>(mark - part.data())));
      finish();
      return;
    }
    take(part);
    if (lineFeed == nullptr) return;
    bytes = bytes.subspan(part.size() + 1);
    endLine();
  }
}

void WaypointPreview::finish() {
  if (ended_) return;
  if (lineLength_ > 0) endLine();
  ended_ = true;
}

// Every line's first bytes go into the next record's place; endLine keeps
// them only for a waypoint record.
void WaypointPreview::take(std::span<const char> part) {
  if (part.empty()) return;
  Record& record = records_[found_];
  if (lineLength_ < kShownBytes) {
    const std::size_t kept =
        std::min(part.size(), kShownBytes - static_cast<std::size_t>(lineLength_));
    std::copy_n(part.data(), kept, record.shown.data() + lineLength_);
  }
  lineLength_ += part.size();
  endsInCarriageReturn_ = part.back() == '\r';
}

void WaypointPreview::endLine() {
  Record& record = records_[found_];
  // A CR before the line feed belongs to the line end, not to the record.
  const std::uint64_t length = lineLength_ - (endsInCarriageReturn_ ? 1 : 0);
  const std::size_t shown = static_cast<std::size_t>(std::min<std::uint64_t>(length, kShownBytes));
  if (isRecordOf(std::string_view(record.shown.data(), shown), kWaypointRecord)) {
    record.shownLength = shown;
    record.cut = length > kShownBytes;
    ++found_;
  }
  lineLength_ = 0;
  endsInCarriageReturn_ = false;
  if (found_ == kRecords || ++lines_ == kLines) ended_ = true;
}

}  // namespace dravnik

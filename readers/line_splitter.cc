/*
 * Cuts pushed bytes at LF and passes them on as numbered lines. A line lying whole in one push
 * goes straight to pass(); otherwise hold() gathers its start in held_ while heldLength_ counts it
 * in full. finish() must come last, as it flushes the unended line and reports the total.
 */
#include "readers/line_splitter.h"

#include <algorithm>
#include <cstring>

namespace dravnik::readers {

LineSplitter::LineSplitter(std::span<ProgramReading* const> programs) : programs_(programs) {
  held_.reserve(Line::kHeldBytes);
}

void LineSplitter::push(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const void* const lineFeed = std::memchr(bytes.data(), '\n', bytes.size());
    if (lineFeed == nullptr) {
      hold(bytes);
      return;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - bytes.data());
    if (heldLength_ == 0) {
      pass(bytes.first(length), length, true);
    } else {
      hold(bytes.first(length));
      pass(held_, heldLength_, true);
      held_.clear();
      heldLength_ = 0;
    }
    bytes = bytes.subspan(length + 1);
    endsWithLineFeed_ = true;
  }
}

void LineSplitter::finish() {
  if (heldLength_ > 0) pass(held_, heldLength_, false);
  held_.clear();
  heldLength_ = 0;
  for (ProgramReading* program : programs_) program->end(lines_, endsWithLineFeed_);
}

void LineSplitter::hold(std::span<const char> bytes) {
  if (bytes.empty()) return;
  // Once held_ is full this is empty, and only heldLength_ still grows.
  const std::span<const char> kept =
      bytes.first(std::min(Line::kHeldBytes - held_.size(), bytes.size()));
  held_.insert(held_.end(), kept.begin(), kept.end());
  heldLength_ += bytes.size();
  endsWithLineFeed_ = false;
}

void LineSplitter::pass(std::span<const char> bytes, std::uint64_t length, bool lineFeed) {
  // Numbers start at 1; length stays uncut, so a reading can tell that bytes are missing.
  const Line line{bytes.first(std::min(bytes.size(), Line::kHeldBytes)), length, lineFeed,
                  ++lines_};
  for (ProgramReading* program : programs_) program->line(line);
}

}  // namespace dravnik::readers

// The reading of a file by one program, as the file's lines pass: what each
// program's own module implements (gpsbabel.cc, xcsoar.cc, lk8000.cc,
// logfly.cc, go_waypoint.cc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "readers/readers.h"

namespace dravnik::readers {

// One line of the file, split at LF. Lines are whatever lies between two LFs:
// a program that ends lines elsewhere too (at a lone CR, say) splits them
// further itself.
struct Line {
  // The line's bytes before its LF, a CR before the LF included: all of
  // them, or the first kHeldBytes where the line is longer.
  std::span<const char> bytes;
  // All the line's bytes before its LF; more than bytes.size() only for a
  // line longer than kHeldBytes.
  std::uint64_t length = 0;
  // Whether an LF ended the line: false only for the file's last line, where
  // the file ends without one.
  bool lineFeed = false;
  // Counted from 1.
  std::uint64_t number = 0;

  // Lines up to this long are seen whole; a longer line is judged by its
  // first bytes and its length.
  static constexpr std::size_t kHeldBytes = std::size_t{64} * 1024;
};

class ProgramReading {
 public:
  virtual ~ProgramReading() = default;
  virtual void line(const Line& line) = 0;
  // After the last line: lines is how many there were (0 for an empty file),
  // and endsWithLineFeed whether the file's last byte is an LF.
  virtual void end(std::uint64_t lines, bool endsWithLineFeed) = 0;
  virtual const Outcome& outcome() const = 0;
};

// Records the first drop: the line and the rule it broke, with the line's
// first bytes. Later drops keep the first.
void noteDrop(Outcome& outcome, const Line& line, std::size_t rule);

}  // namespace dravnik::readers

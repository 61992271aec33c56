// Splits a file's bytes into lines at LF as they pass, and hands each line to
// every program's reading. A line that lies whole in one push is handed over
// where it stands; one that runs across pushes is gathered, its first
// Line::kHeldBytes at most, so memory stays flat however long a line is.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "readers/program_reading.h"

namespace dravnik::readers {

class LineSplitter {
 public:
  // Throws std::bad_alloc when the room for a gathered line cannot be had.
  explicit LineSplitter(std::span<ProgramReading* const> programs);

  void push(std::span<const char> bytes);
  // Hands over a last line without an LF, then ends every program's reading.
  void finish();

 private:
  void hold(std::span<const char> bytes);
  void pass(std::span<const char> bytes, std::uint64_t length, bool lineFeed);

  std::span<ProgramReading* const> programs_;
  std::vector<char> held_;
  std::uint64_t heldLength_ = 0;
  std::uint64_t lines_ = 0;
  bool endsWithLineFeed_ = false;
};

}  // namespace dravnik::readers

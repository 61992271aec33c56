/*
 * Feeds a file's bytes, pushed in pieces, through one LineSplitter to the program readings and
 * hands back an Outcome per program. makeFileReading() builds a reading for all the programs,
 * which share a single splitting into lines; makeFileReadingOf() builds one for a single program.
 * Callers push the bytes in order, then call finish(), and read outcome() after that.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "readers/line_splitter.h"
#include "readers/program_reading.h"
#include "readers/programs.h"
#include "readers/readers.h"

namespace dravnik::readers {

void noteDrop(Outcome& outcome, const Line& line, std::size_t rule) {
  Drop& drop = outcome.firstDrop;
  if (drop.line != 0) return;
  drop.line = line.number;
  drop.rule = rule;
  // A CR before the LF is part of the line end, not of what is shown.
  std::span<const char> shown = line.bytes;
  std::uint64_t length = line.length;
  // Only where the whole line is held is its last byte the line's end; in a line held in part, a
  // CR there is content. "W x\r" shows 3 bytes and, with length lowered to 3 as well, does not
  // count as cut.
  if (shown.size() == length && !shown.empty() && shown.back() == '\r') {
    shown = shown.first(shown.size() - 1);
    --length;
  }
  drop.shownLength = std::min(shown.size(), Drop::kShownBytes);
  std::copy_n(shown.data(), drop.shownLength, drop.shown.data());
  drop.shownCut = length > drop.shownLength;
}

const ProgramRules& rulesOf(Program program) {
  switch (program) {
    case Program::gpsbabel:
      return gpsbabelRules();
    case Program::xcsoar:
      return xcsoarRules();
    case Program::lk8000:
      return lk8000Rules();
    case Program::logfly:
      return logflyRules();
    case Program::goWaypoint:
      break;
  }
  return goWaypointRules();
}

namespace {

std::unique_ptr<ProgramReading> makeReading(Program program) {
  switch (program) {
    case Program::gpsbabel:
      return makeGpsbabelReading();
    case Program::xcsoar:
      return makeXcsoarReading();
    case Program::lk8000:
      return makeLk8000Reading();
    case Program::logfly:
      return makeLogflyReading();
    case Program::goWaypoint:
      break;
  }
  return makeGoWaypointReading();
}

class AllPrograms final : public FileReading {
 public:
  // The members are built in declaration order: the readings first, then the plain pointers to
  // them, then the splitter that takes those pointers.
  AllPrograms()
      : programs_{makeReading(Program::gpsbabel), makeReading(Program::xcsoar),
                  makeReading(Program::lk8000), makeReading(Program::logfly),
                  makeReading(Program::goWaypoint)},
        pointers_{programs_[0].get(), programs_[1].get(), programs_[2].get(), programs_[3].get(),
                  programs_[4].get()},
        lines_(pointers_) {}

  void push(std::span<const char> bytes) override { lines_.push(bytes); }
  void finish() override { lines_.finish(); }

  const Outcome& outcome(Program program) const override {
    // The enum value is the index, so programs_ must be filled in the order of Program.
    return programs_[static_cast<std::size_t>(program)]->outcome();
  }

 private:
  // In the order of Program.
  std::array<std::unique_ptr<ProgramReading>, kPrograms> programs_;
  std::array<ProgramReading*, kPrograms> pointers_;
  LineSplitter lines_;
};

class OneProgram final : public FileReading {
 public:
  explicit OneProgram(Program program)
      : program_(program),
        reading_(makeReading(program)),
        pointer_{reading_.get()},
        lines_(pointer_) {}

  void push(std::span<const char> bytes) override { lines_.push(bytes); }
  void finish() override { lines_.finish(); }

  const Outcome& outcome(Program program) const override {
    // Static, because a reference to it is returned; asking for another program gives this empty
    // outcome.
    static const Outcome none;
    return program == program_ ? reading_->outcome() : none;
  }

 private:
  Program program_;
  std::unique_ptr<ProgramReading> reading_;
  std::array<ProgramReading*, 1> pointer_;
  LineSplitter lines_;
};

}  // namespace

std::unique_ptr<FileReading> makeFileReadingOf(Program program) {
  // Running out of memory comes back as a null pointer, which the caller has to test for.
  try {
    return std::make_unique<OneProgram>(program);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<FileReading> makeFileReading() {
  try {
    return std::make_unique<AllPrograms>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace dravnik::readers

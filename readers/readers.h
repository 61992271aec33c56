// What five programs that read waypoint files in the CompeGPS text layout
// load from a file: GPSBabel, XCSoar, LK8000, Logfly and go-waypoint. Each
// program accepts its own subset of the layout, and a shortened file that one
// of them no longer loads whole is of no use on that program's device.
//
// The counting takes a file's bytes as they pass, in push form, and keeps
// flat memory whatever the file's size: it never needs the file twice. It
// knows nothing of the shortening, and the shortening nothing of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace dravnik::readers {

enum class Program : std::uint8_t { gpsbabel, xcsoar, lk8000, logfly, goWaypoint };
inline constexpr std::size_t kPrograms = 5;
inline constexpr std::array<Program, kPrograms> kAllPrograms = {
    Program::gpsbabel, Program::xcsoar, Program::lk8000, Program::logfly, Program::goWaypoint};

// One thing a program requires of a file or of a waypoint record, as the
// program's own source has it.
struct Rule {
  // What the program needs, in German, for a pilot: the end of the sentence
  // "LK8000 liest 0 von 24 Wegpunkten: …", for example "es braucht Zeilen von
  // mindestens 65 Zeichen".
  std::string_view requirement;
  // The console options that can break the rule, as the console writes them
  // ("-n -d -t -c"): shortening without them keeps it. Empty where none can.
  std::string_view brokenBy;
  // The options whose use keeps the rule ("+w"), where leaving one out
  // breaks it. Empty where none.
  std::string_view keptBy;
  // Where the rule stands: repository, commit, file and line.
  std::string_view source;
};

// A program's row: its name and the rules it checks.
struct ProgramRules {
  Program program;
  std::string_view id;    // "lk8000": for the page and its settings
  std::string_view name;  // "LK8000": as the program calls itself
  std::span<const Rule> rules;
};

const ProgramRules& rulesOf(Program program);

// The first line from which the program loaded no waypoint although the line
// is a waypoint record ("W" and a space) or a header line the file needs,
// and the rule it broke.
struct Drop {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // The file's line, counted from 1 (a line ends at LF, a CR before it
  // belongs to that line end); 0 when the program dropped nothing.
  std::uint64_t line = 0;
  // Index into the program's rules; kNone when nothing was dropped.
  std::size_t rule = kNone;
  // The line's first bytes as they stood, its line end left out: at most
  // kShownBytes of them, shownCut when the line was longer.
  static constexpr std::size_t kShownBytes = 80;
  std::array<char, kShownBytes> shown{};
  std::size_t shownLength = 0;
  bool shownCut = false;
};

struct Outcome {
  std::uint64_t loaded = 0;  // waypoints the program loads from the file
  Drop firstDrop;
};

// The reading of one file by all five programs at once.
class FileReading {
 public:
  virtual ~FileReading() = default;
  // The next bytes of the file, any number of them.
  virtual void push(std::span<const char> bytes) = 0;
  // The file has ended; the outcomes hold from then on.
  virtual void finish() = 0;
  virtual const Outcome& outcome(Program program) const = 0;
};

// Null when its memory cannot be had.
std::unique_ptr<FileReading> makeFileReading();
// The reading by one program alone, where the others' counts are not
// wanted: their outcomes stay empty.
std::unique_ptr<FileReading> makeFileReadingOf(Program program);

}  // namespace dravnik::readers

// The command line: options and the two file names, in any order.
#pragma once

#include <span>

#include "filter/filter.h"

namespace dravnik {

struct CommandLine {
  RunOptions options;
  const char* inputName = nullptr;   // absent until the first file name
  const char* outputName = nullptr;  // absent until the second
  bool usageError = false;
};

// args: the arguments after the program name. An option matches a whole
// argument, letters A to Z in either case; every other argument is a file
// name. Each option may be given once, and "-m" (all of "-n -d -t") with none
// of those three.
CommandLine parseCommandLine(std::span<const char* const> args);

}  // namespace dravnik

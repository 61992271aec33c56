// File names from the command line: the name a file is opened by and the name
// the messages print. On Windows the arguments arrive as wide strings, so that
// the file named is the file opened, whatever the ANSI code page can spell.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace dravnik {

#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
using NativeString = std::basic_string<NativeChar>;

struct FileName {
  // To open: the argument itself; on Windows its "\\?\" form when the full
  // path is too long for the usual one.
  NativeString path;
  // To print: the argument byte for byte; on Windows in the ANSI code page,
  // '?' for a character it has no form for.
  std::string shown;
};

// The argument vector, program name first.
class Arguments {
 public:
  Arguments(int argc, const NativeChar* const* argv);

  // The printed form of every argument, for the command-line parser: options
  // are ASCII, so their printed form is the form to match.
  std::span<const char* const> shown() const { return shownPointers_; }
  // The file name whose printed form is shownArgument, one of the pointers
  // of shown().
  FileName fileName(const char* shownArgument) const;

 private:
  std::vector<NativeString> native_;
  std::vector<std::string> shown_;
  std::vector<const char*> shownPointers_;
};

}  // namespace dravnik

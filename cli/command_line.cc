/*
 * Turns the argument list into a CommandLine in one pass from left to right. An argument found in
 * the option table runs its rule on the options, and any other fills the next free file name slot.
 * Both ways answer with a bool, and the first false ends the parse with usageError set.
 */
#include "cli/command_line.h"

#include <array>
#include <string_view>

namespace dravnik {
namespace {

char lowerAsciiLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only the argument, so the option names in the table must be written in lower case.
bool matchesIgnoringCase(std::string_view argument, std::string_view option) {
  if (argument.size() != option.size()) return false;
  for (std::size_t i = 0; i < option.size(); ++i) {
    if (lowerAsciiLetter(argument[i]) != option[i]) return false;
  }
  return true;
}

// Each returns false when the flag already has the value the option gives it.
bool setOnce(bool& flag) {
  if (flag) return false;
  flag = true;
  return true;
}
bool clearOnce(bool& flag) {
  if (!flag) return false;
  flag = false;
  return true;
}
bool setMaximal(RunOptions& o) {
  // Tested before anything is set, so a refusal leaves the options unchanged.
  if (o.trimNumbers || o.replaceDate || o.replaceTime) return false;
  o.trimNumbers = o.replaceDate = o.replaceTime = true;
  return true;
}

struct OptionRule {
  std::string_view name;
  bool (*apply)(RunOptions&);
};

constexpr std::array<OptionRule, 6> kOptions{{
    {"-n", [](RunOptions& o) { return setOnce(o.trimNumbers); }},
    {"-d", [](RunOptions& o) { return setOnce(o.replaceDate); }},
    {"-t", [](RunOptions& o) { return setOnce(o.replaceTime); }},
    {"-c", [](RunOptions& o) { return setOnce(o.dropComment); }},
    {"+w", [](RunOptions& o) { return clearOnce(o.dropSymbolLines); }},
    {"-m", setMaximal},
}};

const OptionRule* optionNamed(std::string_view argument) {
  for (const OptionRule& rule : kOptions) {
    if (matchesIgnoringCase(argument, rule.name)) return &rule;
  }
  return nullptr;
}

// False when the name is one too many.
bool takeFileName(CommandLine& line, const char* name) {
  if (line.inputName == nullptr) {
    // Keeps the pointer, not a copy: the strings must outlive the result, and
    // Arguments::fileName() finds the name again by this address.
    line.inputName = name;
  } else if (line.outputName == nullptr) {
    line.outputName = name;
  } else {
    return false;
  }
  return true;
}

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> args) {
  CommandLine line;
  for (const char* argument : args) {
    const OptionRule* option = optionNamed(argument);
    const bool accepted =
        option != nullptr ? option->apply(line.options) : takeFileName(line, argument);
    if (!accepted) {
      line.usageError = true;
      return line;
    }
  }
  // The input slot fills first, so this catches a single name as well as none.
  line.usageError = line.outputName == nullptr;
  return line;
}

}  // namespace dravnik

// What the readers' tests share: a small file read whole by one program, and
// the tables of cases that name the broken rule by words of its requirement.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "readers/readers.h"

namespace dravnik::readers::test_support {

// What program loads from file, pushed at once.
inline Outcome outcomeOf(Program program, std::string_view file) {
  const auto reading = makeFileReading();
  reading->push(file);
  reading->finish();
  return reading->outcome(program);
}

// '^' in a case stands for the degree byte 0xBA of Windows-1252.
inline std::string withDegrees(std::string_view text) {
  std::string bytes(text);
  for (char& byte : bytes) {
    if (byte == '^') byte = '\xba';
  }
  return bytes;
}

// The index of program's one rule whose requirement holds the words.
inline std::size_t ruleWith(Program program, std::string_view words) {
  const ProgramRules& rules = rulesOf(program);
  std::size_t found = Drop::kNone;
  for (std::size_t i = 0; i < rules.rules.size(); ++i) {
    if (rules.rules[i].requirement.find(words) == std::string_view::npos) continue;
    EXPECT_EQ(found, Drop::kNone) << "more than one rule with " << words;
    found = i;
  }
  EXPECT_NE(found, Drop::kNone) << "no rule with " << words;
  return found;
}

struct Case {
  const char* name;
  std::string file;
  std::uint64_t loaded;
  std::uint64_t dropLine;      // 0: nothing dropped
  std::string_view ruleWords;  // words of the broken rule's requirement
};

inline void expectCases(Program program, const std::initializer_list<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = outcomeOf(program, c.file);
    EXPECT_EQ(outcome.loaded, c.loaded);
    EXPECT_EQ(outcome.firstDrop.line, c.dropLine);
    if (c.dropLine != 0) {
      EXPECT_EQ(outcome.firstDrop.rule, ruleWith(program, c.ruleWords));
    }
  }
}

inline const std::string kHeader = "G  WGS 84\r\nU  1\r\n";
// A record without its line end, which both programs load with a
// description after it.
inline const std::string kRecord =
    withDegrees("W  STARTPL A 47.2614500000^N 11.3949170000^E 12-JUN-2021 08:15:00 1260.000000");

inline std::string record(std::string_view text) { return withDegrees(text); }

}  // namespace dravnik::readers::test_support

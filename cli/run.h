#pragma once

#include <span>

namespace dravnik {

// Exit statuses. Reversed against the usual convention: callers of this
// program test for 1 as success.
constexpr int kExitCompleted = 1;
constexpr int kExitFailed = 0;

// The whole program: args is the argument vector, program name first.
int runDravnik(std::span<const char* const> args);

}  // namespace dravnik

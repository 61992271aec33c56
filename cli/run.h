#pragma once

#include "cli/file_name.h"

namespace dravnik {

// Exit statuses. Reversed against the usual convention: callers of this
// program test for 1 as success.
constexpr int kExitCompleted = 1;
constexpr int kExitFailed = 0;

// The whole program. Ends in no exception: running out of memory is reported
// as a read failure of the input.
int runDravnik(const Arguments& arguments);

}  // namespace dravnik

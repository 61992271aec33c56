// The programs' readings of the file being shortened (which 0) and of its
// output (which 1), kept by readers_binding.cc: the core's binding hands them
// the bytes as they pass, without a copy.
#pragma once

#include <span>

namespace dravnik::web {

void readBytes(int which, std::span<const char> bytes);

}  // namespace dravnik::web

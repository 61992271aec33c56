// The program's German texts, with '\n' for a line end. The console writes
// every line end as CR LF.
#pragma once

#include <string>
#include <string_view>

#include "filter/filter.h"

namespace dravnik::messages {

std::string_view banner();
std::string_view usage();
std::string inputNotOpened(std::string_view inputName);
std::string outputNotOpened(std::string_view outputName);
std::string outputIsInput(std::string_view outputName);
std::string inputNotRead(std::string_view inputName);
std::string outputNotWritten(std::string_view outputName);
std::string compressed(const FilterCounts& counts);

}  // namespace dravnik::messages

// The option sets the filter's tests run under, by what they do.
#pragma once

#include "filter/filter.h"

namespace dravnik::testing {

// -m: trimmed numbers, D and T.
inline RunOptions maximal() {
  RunOptions options;
  options.trimNumbers = options.replaceDate = options.replaceTime = true;
  return options;
}

// -m -c.
inline RunOptions withoutDescription() {
  RunOptions options = maximal();
  options.dropComment = true;
  return options;
}

// +w.
inline RunOptions keepingSymbols() {
  RunOptions options;
  options.dropSymbolLines = false;
  return options;
}

}  // namespace dravnik::testing

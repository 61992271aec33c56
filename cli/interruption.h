// Interruptions of a run (SIGINT, SIGTERM, SIGHUP; on Windows Ctrl+C,
// Ctrl+Break and closing the console) remove the cut-short output, which
// would otherwise end on a whole line and look complete, and then end the
// process as the interruption would have, so the caller still sees it.
// SIGKILL cannot be caught: it leaves the output as it is.
#pragma once

#include "cli/files.h"

namespace dravnik {

// While it lives, an interruption removes output as
// OutputFile::removeWritten() does. Must not outlive output.
class RemovalOnInterruption {
 public:
  explicit RemovalOnInterruption(const OutputFile& output);
  ~RemovalOnInterruption();
  RemovalOnInterruption(const RemovalOnInterruption&) = delete;
  RemovalOnInterruption& operator=(const RemovalOnInterruption&) = delete;
};

}  // namespace dravnik

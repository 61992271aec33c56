#include "cli/file_name.h"
#include "cli/run.h"

#ifdef _WIN32
// Wide arguments (linked with -municode): the ANSI forms would name a
// different file for a character outside the ANSI code page.
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  try {
    return dravnik::runDravnik(dravnik::Arguments(argc, argv));
  } catch (...) {
    return dravnik::kExitFailed;  // out of memory before the run began
  }
}

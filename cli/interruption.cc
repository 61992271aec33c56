#include "cli/interruption.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace dravnik {
namespace {

// Lock-free, so that a signal handler may read it.
std::atomic<const OutputFile*> outputToRemove{nullptr};
static_assert(std::atomic<const OutputFile*>::is_always_lock_free);

void removeOutput() {
  const OutputFile* const output = outputToRemove.exchange(nullptr);
  if (output != nullptr) output->removeWritten();
}

#ifdef _WIN32

// Runs on a thread of its own. Returning FALSE hands the event on to the
// default handler, which ends the process.
BOOL WINAPI onConsoleEvent(DWORD /*event*/) {
  removeOutput();
  return FALSE;
}

void installHandlers() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

#else

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

void onInterruption(int signalNumber) {
  const int savedErrno = errno;
  removeOutput();
  errno = savedErrno;
  // The handler was reset to the default on entry: the signal, blocked until
  // this handler returns, then ends the process.
  raise(signalNumber);
}

void installHandlers() {
  for (const int signalNumber : kInterruptions) {
    struct sigaction previous {};
    sigaction(signalNumber, nullptr, &previous);
    // A signal ignored by whoever started the program (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onInterruption;
    action.sa_flags = SA_RESETHAND;
    sigfillset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

#endif

}  // namespace

RemovalOnInterruption::RemovalOnInterruption(const OutputFile& output) {
  static const bool installed = (installHandlers(), true);
  static_cast<void>(installed);
  outputToRemove.store(&output);
}

RemovalOnInterruption::~RemovalOnInterruption() { outputToRemove.store(nullptr); }

}  // namespace dravnik

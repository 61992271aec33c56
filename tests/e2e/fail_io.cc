// Loaded into the program with LD_PRELOAD by the end-to-end tests: makes the
// reads or the close() of one file fail, failures that real files show too
// rarely to test with. The file is named by its last path component:
//   DRAVNIK_FAIL_READ=NAME:N  the N-th read() of NAME fails with EIO
//   DRAVNIK_FAIL_CLOSE=NAME   close() of NAME closes it, then fails with EIO
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isFileNamed(int fd, const char* name, std::size_t nameLength) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length < 0) return false;
  target[length] = '\0';
  const char* slash = std::strrchr(target, '/');
  const char* base = slash != nullptr ? slash + 1 : target;
  return std::strlen(base) == nameLength && std::strncmp(base, name, nameLength) == 0;
}

bool isFileNamed(int fd, const char* name) { return isFileNamed(fd, name, std::strlen(name)); }

template <typename Function>
Function nextDefinition(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

// True for the read() that DRAVNIK_FAIL_READ names.
bool readShouldFail(int fd) {
  static int readsOfTheFile = 0;
  const char* const request = std::getenv("DRAVNIK_FAIL_READ");
  const char* const colon = request != nullptr ? std::strrchr(request, ':') : nullptr;
  if (colon == nullptr || !isFileNamed(fd, request, static_cast<std::size_t>(colon - request))) {
    return false;
  }
  return ++readsOfTheFile == std::atoi(colon + 1);
}

}  // namespace

// The parameters bear the C library's own names, which its declarations use.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" ssize_t read(int __fd, void* __buf, size_t __nbytes) {
  static const auto realRead = nextDefinition<ssize_t (*)(int, void*, size_t)>("read");
  if (readShouldFail(__fd)) {
    errno = EIO;
    return -1;
  }
  return realRead(__fd, __buf, __nbytes);
}

extern "C" int close(int __fd) {
  static const auto realClose = nextDefinition<int (*)(int)>("close");
  const char* const name = std::getenv("DRAVNIK_FAIL_CLOSE");
  const bool fail = name != nullptr && isFileNamed(__fd, name);
  const int result = realClose(__fd);
  if (!fail) return result;
  errno = EIO;
  return -1;
}
// NOLINTEND(bugprone-reserved-identifier)

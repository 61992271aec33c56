// Loaded into the program with LD_PRELOAD by the end-to-end tests: makes large
// allocations fail, so that running out of memory can be tested at a chosen
// place. A limit on the address space would strike wherever memory runs out
// first, the loader and the C library among them.
//   DRAVNIK_FAIL_ALLOCATION=BYTES  every malloc(), realloc() and operator new
//                                  of at least BYTES fails
// The usual program has the C++ library linked in, whose operator new calls
// malloc(); a sanitized program's operator new is the sanitizer's, which
// allocates without malloc(), so it is replaced here too.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace {

// Asked on every allocation rather than kept in a static: the first
// allocations come while the C library is still starting.
bool allocationShouldFail(std::size_t size) {
  const char* const request = std::getenv("DRAVNIK_FAIL_ALLOCATION");
  return request != nullptr && size >= std::strtoull(request, nullptr, 10);
}

template <typename Function>
Function nextDefinition(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

// Found on the first call, without a guarded static: the lookup must not
// call on the C++ runtime from inside malloc().
void* (*realMalloc)(std::size_t) = nullptr;
void* (*realRealloc)(void*, std::size_t) = nullptr;

}  // namespace

// The parameter bears the C library's own name, which its declaration uses.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" void* malloc(size_t __size) noexcept {
  if (allocationShouldFail(__size)) {
    errno = ENOMEM;
    return nullptr;
  }
  if (realMalloc == nullptr) realMalloc = nextDefinition<void* (*)(std::size_t)>("malloc");
  return realMalloc(__size);
}

// The core makes and grows its blocks with realloc(), which a sanitizer's
// runtime serves without calling malloc().
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" void* realloc(void* __ptr, size_t __size) noexcept {
  if (allocationShouldFail(__size)) {
    errno = ENOMEM;
    return nullptr;
  }
  if (realRealloc == nullptr) {
    realRealloc = nextDefinition<void* (*)(void*, std::size_t)>("realloc");
  }
  return realRealloc(__ptr, __size);
}

void* operator new(std::size_t size) {
  if (allocationShouldFail(size)) throw std::bad_alloc();
  static const auto realNew = nextDefinition<void* (*)(std::size_t)>("_Znwm");
  return realNew(size);
}

#include "filter/filter.h"
#include "filter/shortener.h"

#if defined(DRAVNIK_WITH_AVX2_CORE)
#include <cpuid.h>

namespace dravnik::isa_avx2 {
// The same entry in the core's AVX2 form (filter/core_isa.h), whose headers
// this file cannot include beside the others.
std::unique_ptr<Shortener> makeShortenerInDefaultBlocks(ByteSink& sink, const RunOptions& options);
}  // namespace dravnik::isa_avx2
#endif

namespace dravnik {

#if defined(DRAVNIK_WITH_AVX2_CORE)
namespace {

// LZCNT is asked of the processor itself: Clang's __builtin_cpu_supports
// cannot name it.
bool processorHasLzcnt() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  return __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_LZCNT) != 0;
}

// Asked once: the answer cannot change while the program runs. The checks
// include that the system saves the AVX registers.
bool processorHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
                          processorHasLzcnt();
  return has;
}

}  // namespace
#endif

std::unique_ptr<Shortener> makeShortener(ByteSink& sink, const RunOptions& options) {
#if defined(DRAVNIK_WITH_AVX2_CORE)
  if (processorHasAvx2()) return isa_avx2::makeShortenerInDefaultBlocks(sink, options);
#endif
  return isa_baseline::makeShortenerInDefaultBlocks(sink, options);
}

FilterResult runFilter(ByteSource& source, ByteSink& sink, const RunOptions& options) {
  const std::unique_ptr<Shortener> shortener = makeShortener(sink, options);
  if (!shortener) {
    FilterResult failed;
    failed.status = FilterStatus::readFailed;
    return failed;
  }
  return pullThrough(source, *shortener);
}

FilterResult pullThrough(ByteSource& source, Shortener& shortener) {
  for (;;) {
    const std::span<char> room = shortener.inputRoom();
    if (room.empty()) break;
    const ByteSource::Result got = source.read(room);
    if (got.failed) return shortener.failRead();
    if (got.count == 0 || !shortener.push(got.count)) break;
  }
  return shortener.finish();
}

}  // namespace dravnik

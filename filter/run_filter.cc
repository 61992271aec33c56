#include <cstring>
#include <string_view>

#include "filter/filter.h"
#include "filter/record_filter.h"
#include "filter/record_kind.h"

#if defined(DRAVNIK_WITH_AVX2_CORE)
#include <cpuid.h>

namespace dravnik::isa_avx2 {
// The same entry in the core's AVX2 form (filter/core_isa.h), whose headers
// this file cannot include beside the others.
std::unique_ptr<Shortener> makeShortenerInDefaultBlocks(ByteSink& sink, const RunOptions& options);
}  // namespace dravnik::isa_avx2
#endif

namespace dravnik {
namespace {

#if defined(DRAVNIK_WITH_AVX2_CORE)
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
#endif

// The line at the start of bytes, its line end cut off; whether it had one
// in lineEnded. Empty with lineEnded false when bytes hold no line end.
std::string_view takeLine(std::span<const char>& bytes, bool& lineEnded) {
  const void* const lineFeed = std::memchr(bytes.data(), '\n', bytes.size());
  lineEnded = lineFeed != nullptr;
  if (!lineEnded) return {};
  const auto length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - bytes.data());
  std::string_view line(bytes.data(), length);
  bytes = bytes.subspan(length + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

std::size_t firstWaypointRecords(std::span<const char> bytes, bool bytesEnd,
                                 std::span<std::span<const char>> records) {
  const void* const mark =
      bytes.empty() ? nullptr : std::memchr(bytes.data(), LineReader::kEndOfFileMark, bytes.size());
  if (mark != nullptr) {
    bytes = bytes.first(static_cast<std::size_t>(static_cast<const char*>(mark) - bytes.data()));
    bytesEnd = true;
  }
  std::size_t found = 0;
  while (found < records.size() && !bytes.empty()) {
    bool lineEnded = false;
    std::string_view line = takeLine(bytes, lineEnded);
    if (!lineEnded) {
      if (!bytesEnd) break;
      line = {bytes.data(), bytes.size()};
      bytes = {};
    }
    if (isRecordOf(line, kWaypointRecord)) records[found++] = {line.data(), line.size()};
  }
  return found;
}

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

// The page's entry into the core: the worker script hands over the options,
// the core pulls the file from it block by block and hands every output block
// back. Nothing here knows a record rule.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "filter/filter.h"

// Provided by the worker script (web/host_library.js).
extern "C" {
// Copies up to size bytes of the file into buffer; the count, 0 at the end of
// the file, or -1 when the file could not be read.
int dravnikHostRead(char* buffer, std::size_t size);
// Takes a copy of the bytes; 0 when they could not be kept.
int dravnikHostWrite(const char* bytes, std::size_t size);
}

namespace dravnik::web {
namespace {

class HostFile final : public ByteSource {
 public:
  Result read(std::span<char> buffer) override {
    const int count = dravnikHostRead(buffer.data(), buffer.size());
    if (count < 0) return {.count = 0, .failed = true};
    return {.count = static_cast<std::size_t>(count), .failed = false};
  }
};

class HostDownload final : public ByteSink {
 public:
  bool write(std::span<const char> bytes) override {
    return dravnikHostWrite(bytes.data(), bytes.size()) != 0;
  }
};

// Bits of the options word: the data-bit values of the checkboxes in
// web/index.html.
enum OptionBit : unsigned {
  kTrimNumbers = 1U << 0U,
  kReplaceDate = 1U << 1U,
  kReplaceTime = 1U << 2U,
  kDropComment = 1U << 3U,
  kKeepSymbolLines = 1U << 4U,
};

RunOptions optionsFromBits(unsigned bits) {
  return RunOptions{
      .trimNumbers = (bits & kTrimNumbers) != 0,
      .replaceDate = (bits & kReplaceDate) != 0,
      .replaceTime = (bits & kReplaceTime) != 0,
      .dropComment = (bits & kDropComment) != 0,
      .dropSymbolLines = (bits & kKeepSymbolLines) == 0,
  };
}

FilterResult lastResult;

}  // namespace
}  // namespace dravnik::web

extern "C" {

// Shortens one file; 0 completed, 1 the file could not be read, 2 the output
// could not be kept. The ratio of a completed run is asked for afterwards.
EMSCRIPTEN_KEEPALIVE int dravnikShorten(unsigned optionBits) {
  using namespace dravnik;
  web::HostFile source;
  web::HostDownload sink;
  web::lastResult = runFilter(source, sink, web::optionsFromBits(optionBits));
  switch (web::lastResult.status) {
    case FilterStatus::completed:
      return 0;
    case FilterStatus::readFailed:
      return 1;
    case FilterStatus::writeFailed:
      return 2;
  }
  return 2;
}

// A 64-bit figure as a double: exact up to 2^53.
EMSCRIPTEN_KEEPALIVE double dravnikPercent() {
  return static_cast<double>(dravnik::compressionPercent(dravnik::web::lastResult.counts));
}

}  // extern "C"

// The page's entry into the core, in its push form: the worker reads the file
// as the browser delivers it, writes each block straight into the core's
// reading buffer and pushes it; the core hands every output block back.
// Nothing here knows a record rule.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "filter/filter.h"

// Provided by the worker script (web/host_library.js).
extern "C" {
// Takes a copy of the bytes; 0 when they could not be kept.
int dravnikHostWrite(const char* bytes, std::size_t size);
}

namespace dravnik::web {
namespace {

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

// One file is shortened at a time.
HostDownload download;
std::unique_ptr<Shortener> shortener;
std::span<char> room;
FilterResult lastResult;

// 0 completed, 1 the file could not be read, 2 the output could not be kept.
int statusCode(FilterStatus status) {
  switch (status) {
    case FilterStatus::completed:
      return 0;
    case FilterStatus::readFailed:
      return 1;
    case FilterStatus::writeFailed:
      return 2;
  }
  return 2;
}

int ended(const FilterResult& result) {
  lastResult = result;
  shortener.reset();
  return statusCode(result.status);
}

}  // namespace
}  // namespace dravnik::web

extern "C" {

// Starts shortening a file; 0 when the memory for it cannot be had, which
// counts as a read failure.
EMSCRIPTEN_KEEPALIVE int dravnikStart(unsigned optionBits) {
  using namespace dravnik::web;
  shortener = dravnik::makeShortener(download, optionsFromBits(optionBits));
  return shortener ? 1 : 0;
}

// Where the next bytes of the file go, or 0 when no more are wanted (then
// dravnikFinish tells why); dravnikInputRoomSize gives its size.
EMSCRIPTEN_KEEPALIVE char* dravnikInputRoom() {
  using namespace dravnik::web;
  room = shortener->inputRoom();
  return room.empty() ? nullptr : room.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t dravnikInputRoomSize() { return dravnik::web::room.size(); }

// count bytes were written to the room; 1 while more input is wanted.
EMSCRIPTEN_KEEPALIVE int dravnikPush(std::size_t count) {
  return dravnik::web::shortener->push(count) ? 1 : 0;
}

// The file has ended: the status of the run (see statusCode).
EMSCRIPTEN_KEEPALIVE int dravnikFinish() {
  using namespace dravnik::web;
  return ended(shortener->finish());
}

// The file could not be read further: the run ends as a read failure.
EMSCRIPTEN_KEEPALIVE int dravnikFailRead() {
  using namespace dravnik::web;
  return ended(shortener->failRead());
}

// A 64-bit figure as a double: exact up to 2^53.
EMSCRIPTEN_KEEPALIVE double dravnikPercent() {
  return static_cast<double>(dravnik::compressionPercent(dravnik::web::lastResult.counts));
}

}  // extern "C"

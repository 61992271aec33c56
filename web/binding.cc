// The page's entry into the core, in its push form: the worker reads the file
// as the browser delivers it, writes each block straight into the core's
// reading buffer and pushes it; the core hands every output block back.
// Nothing here knows a record rule.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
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

// The preview shows the first few records of the first bytes read and
// written, never more.
constexpr std::size_t kPreviewBytes = 64 * 1024;
constexpr std::size_t kPreviewRecords = 5;
std::array<char, kPreviewBytes> previewRoom;
std::array<std::span<const char>, kPreviewRecords> previewRecords;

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

// Why the last run stopped rewriting: 0 it did not, 1 a datum other than WGS,
// 2 a unit other than degrees; then the header record's line, and its start
// as it stood (dravnikStopShownLength bytes, cut short when
// dravnikStopShownCut).
EMSCRIPTEN_KEEPALIVE int dravnikStopReason() {
  return static_cast<int>(dravnik::web::lastResult.stop.reason);
}

EMSCRIPTEN_KEEPALIVE double dravnikStopLine() {
  return static_cast<double>(dravnik::web::lastResult.stop.line);
}

EMSCRIPTEN_KEEPALIVE const char* dravnikStopShown() {
  return dravnik::web::lastResult.stop.shown.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t dravnikStopShownLength() {
  return dravnik::web::lastResult.stop.shownLength;
}

EMSCRIPTEN_KEEPALIVE int dravnikStopShownCut() {
  return dravnik::web::lastResult.stop.shownCut ? 1 : 0;
}

// What made the last run's output longer, as counts of lines: 0 line feeds
// written as CR LF, 1 spaces added after the W, 2 line ends added by -c.
EMSCRIPTEN_KEEPALIVE double dravnikGrowth(int cause) {
  const dravnik::GrowthCauses& growth = dravnik::web::lastResult.growth;
  switch (cause) {
    case 0:
      return static_cast<double>(growth.lineFeedsWidened);
    case 1:
      return static_cast<double>(growth.spacesAdded);
    case 2:
      return static_cast<double>(growth.lineEndsAdded);
    default:
      return 0;
  }
}

// The first waypoint records of the first bytes of a file or its output, for
// the page's preview: the worker writes the bytes into dravnikPreviewRoom
// (dravnikPreviewRoomSize bytes at the most), and dravnikPreviewRecords
// finds the records among the first length of them, ended when they are all
// there is. Record i then starts at byte dravnikPreviewRecordAt(i) of the
// room and is dravnikPreviewRecordLength(i) bytes long.
EMSCRIPTEN_KEEPALIVE char* dravnikPreviewRoom() { return dravnik::web::previewRoom.data(); }

EMSCRIPTEN_KEEPALIVE std::size_t dravnikPreviewRoomSize() {
  return dravnik::web::previewRoom.size();
}

EMSCRIPTEN_KEEPALIVE std::size_t dravnikPreviewRecords(std::size_t length, int ended) {
  using namespace dravnik::web;
  const std::span<const char> bytes(previewRoom.data(), std::min(length, previewRoom.size()));
  return dravnik::firstWaypointRecords(bytes, ended != 0, previewRecords);
}

EMSCRIPTEN_KEEPALIVE std::size_t dravnikPreviewRecordAt(std::size_t index) {
  using namespace dravnik::web;
  if (index >= previewRecords.size()) return 0;
  return static_cast<std::size_t>(previewRecords[index].data() - previewRoom.data());
}

EMSCRIPTEN_KEEPALIVE std::size_t dravnikPreviewRecordLength(std::size_t index) {
  using namespace dravnik::web;
  return index < previewRecords.size() ? previewRecords[index].size() : 0;
}

}  // extern "C"

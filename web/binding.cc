// The page's entry into the core, in its push form: the worker reads the file
// as the browser delivers it, writes each block straight into the core's
// reading buffer and pushes it; the core hands every output block back, or
// in a trial counts it and lets one program read it. Nothing here knows a
// record rule.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "filter/filter.h"
#include "filter/scan.h"
#include "readers/readers.h"

// Provided by the worker script (web/host_library.js).
extern "C" {
// Takes a copy of the bytes; 0 when they could not be kept.
int dravnikHostWrite(const char* bytes, std::size_t size);
}

namespace dravnik::web {
namespace {

// The preview's records of the file and of its output, taken as their bytes
// pass: the file's as the worker hands them over, the output's as the core
// writes them.
WaypointPreview previewBefore;
WaypointPreview previewAfter;

class HostDownload final : public ByteSink {
 public:
  bool write(std::span<const char> bytes) override {
    previewAfter.push(bytes);
    return dravnikHostWrite(bytes.data(), bytes.size()) != 0;
  }
};

// A trial run, for the page's search of the smallest output a program still
// reads whole: its output is only counted and read by that program.
class TrialOutput final : public ByteSink {
 public:
  bool start(readers::Program program) {
    bytes_ = 0;
    reading_ = readers::makeFileReadingOf(program);
    return reading_ != nullptr;
  }

  bool write(std::span<const char> bytes) override {
    bytes_ += bytes.size();
    reading_->push(bytes);
    return true;
  }

  void finish() { reading_->finish(); }
  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t loaded(readers::Program program) const { return reading_->outcome(program).loaded; }

 private:
  std::uint64_t bytes_ = 0;
  std::unique_ptr<readers::FileReading> reading_;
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

// One file is shortened at a time, for its download or in a trial.
HostDownload download;
TrialOutput trialOutput;
readers::Program trialProgram = readers::Program::gpsbabel;
bool inTrial = false;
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
  if (inTrial) {
    trialOutput.finish();
  } else {
    previewBefore.finish();
    previewAfter.finish();
  }
  return statusCode(result.status);
}

const WaypointPreview& previewOf(int output) { return output != 0 ? previewAfter : previewBefore; }

const WaypointPreview::Record* previewRecord(int output, std::size_t index) {
  const std::span<const WaypointPreview::Record> records = previewOf(output).records();
  return index < records.size() ? &records[index] : nullptr;
}

}  // namespace
}  // namespace dravnik::web

#if defined(DRAVNIK_SCAN_WASM)
// The C library's memchr in the core with SIMD, in place of Emscripten's,
// which compares four bytes at a step: the line reader looks for the end mark
// 0x1A in every byte read (filter/line_reader.cc), and that search took a
// fifth of the core's time. The linker takes the program's own definition
// before the library's. Here and not in the core's library, which the core's
// tests link too: GoogleTest's own output goes through memchr, and a fault in
// it would garble the report rather than fail a test.
extern "C" void* memchr(const void* bytes, int c, std::size_t count) {
  const char* const found =
      dravnik::scan::wasm::findByte(static_cast<const char*>(bytes), count, static_cast<char>(c));
  return const_cast<char*>(found);
}
#endif

extern "C" {

// Starts shortening a file; 0 when the memory for it cannot be had, which
// counts as a read failure.
EMSCRIPTEN_KEEPALIVE int dravnikStart(unsigned optionBits) {
  using namespace dravnik::web;
  inTrial = false;
  shortener = dravnik::makeShortener(download, optionsFromBits(optionBits));
  previewBefore = {};
  previewAfter = {};
  return shortener ? 1 : 0;
}

// Starts a trial of the options on a file, pushed as for dravnikStart, whose
// output program alone reads; 0 when the memory for it cannot be had.
EMSCRIPTEN_KEEPALIVE int dravnikStartTrial(unsigned optionBits, int program) {
  using namespace dravnik::web;
  if (program < 0 || static_cast<std::size_t>(program) >= dravnik::readers::kPrograms) return 0;
  inTrial = true;
  trialProgram = static_cast<dravnik::readers::Program>(program);
  if (!trialOutput.start(trialProgram)) return 0;
  shortener = dravnik::makeShortener(trialOutput, optionsFromBits(optionBits));
  return shortener ? 1 : 0;
}

// The last trial's output: its size, and the waypoints its program loads.
EMSCRIPTEN_KEEPALIVE double dravnikTrialBytes() {
  return static_cast<double>(dravnik::web::trialOutput.bytes());
}

EMSCRIPTEN_KEEPALIVE double dravnikTrialLoaded() {
  using namespace dravnik::web;
  return static_cast<double>(trialOutput.loaded(trialProgram));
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
  using namespace dravnik::web;
  if (!inTrial) previewBefore.push(room.first(count));
  return shortener->push(count) ? 1 : 0;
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

// The spaces left out of what is shown, between the record's letter and its
// first field.
EMSCRIPTEN_KEEPALIVE double dravnikStopSpacesLeftOut() {
  return static_cast<double>(dravnik::web::lastResult.stop.spacesLeftOut);
}

// 1 when the record failed its check for its line end alone.
EMSCRIPTEN_KEEPALIVE int dravnikStopFailedByLineEnd() {
  return dravnik::web::lastResult.stop.failedByLineEnd ? 1 : 0;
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

// The first waypoint records of the last file (output 0) or of its output
// (output 1), for the page's preview: how many, and record index's first
// bytes (dravnikPreviewShownLength of them, cut short when dravnikPreviewCut).
EMSCRIPTEN_KEEPALIVE std::size_t dravnikPreviewCount(int output) {
  return dravnik::web::previewOf(output).records().size();
}

EMSCRIPTEN_KEEPALIVE const char* dravnikPreviewShown(int output, std::size_t index) {
  const auto* record = dravnik::web::previewRecord(output, index);
  return record != nullptr ? record->shown.data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t dravnikPreviewShownLength(int output, std::size_t index) {
  const auto* record = dravnik::web::previewRecord(output, index);
  return record != nullptr ? record->shownLength : 0;
}

EMSCRIPTEN_KEEPALIVE int dravnikPreviewCut(int output, std::size_t index) {
  const auto* record = dravnik::web::previewRecord(output, index);
  return record != nullptr && record->cut ? 1 : 0;
}

}  // extern "C"

// The page's entry into the counting of what five programs load from a file
// (readers/readers.h): the worker hands it the bytes of the picked file and
// of its output as they pass, and asks for each program's outcome. Nothing
// here knows a program's rule.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "readers/readers.h"

namespace dravnik::web {
namespace {

using readers::Program;

// The picked file (0) and its output (1).
std::array<std::unique_ptr<readers::FileReading>, 2> readings;

// Where the worker puts the bytes it hands over: a block's worth at a time.
constexpr std::size_t kRoomBytes = 1024 * 1024;
std::array<char, kRoomBytes> room;

const readers::Outcome* outcomeOf(int which, int program) {
  if (which < 0 || which > 1 || !readings[which] || program < 0 ||
      static_cast<std::size_t>(program) >= readers::kPrograms) {
    return nullptr;
  }
  return &readings[which]->outcome(static_cast<Program>(program));
}

void appendJsonString(std::string& json, std::string_view text) {
  json += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    json += c;
  }
  json += '"';
}

// The programs and their rules, in the order of readers::Program:
// [{id, name, rules: [{requirement, brokenBy, keptBy}]}].
std::string programsAsJson() {
  std::string json = "[";
  for (const Program program : readers::kAllPrograms) {
    const readers::ProgramRules& rules = readers::rulesOf(program);
    if (json.size() > 1) json += ',';
    json += "{\"id\":";
    appendJsonString(json, rules.id);
    json += ",\"name\":";
    appendJsonString(json, rules.name);
    json += ",\"rules\":[";
    for (std::size_t i = 0; i < rules.rules.size(); ++i) {
      const readers::Rule& rule = rules.rules[i];
      if (i > 0) json += ',';
      json += "{\"requirement\":";
      appendJsonString(json, rule.requirement);
      json += ",\"brokenBy\":";
      appendJsonString(json, rule.brokenBy);
      json += ",\"keptBy\":";
      appendJsonString(json, rule.keptBy);
      json += '}';
    }
    json += "]}";
  }
  return json + "]";
}

}  // namespace
}  // namespace dravnik::web

extern "C" {

// The programs and their rules as JSON text, NUL-terminated.
EMSCRIPTEN_KEEPALIVE const char* dravnikPrograms() {
  static const std::string json = dravnik::web::programsAsJson();
  return json.c_str();
}

// Starts reading the picked file (which 0) or its output (1) anew; 0 when
// the memory for it cannot be had.
EMSCRIPTEN_KEEPALIVE int dravnikReadingStart(int which) {
  using namespace dravnik::web;
  if (which < 0 || which > 1) return 0;
  readings[which] = dravnik::readers::makeFileReading();
  return readings[which] ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE char* dravnikReadingRoom() { return dravnik::web::room.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t dravnikReadingRoomSize() { return dravnik::web::room.size(); }

// The first count bytes of the room are the next bytes of which.
EMSCRIPTEN_KEEPALIVE void dravnikReadingPush(int which, std::size_t count) {
  using namespace dravnik::web;
  if (which >= 0 && which <= 1 && readings[which]) {
    readings[which]->push({room.data(), std::min(count, room.size())});
  }
}

EMSCRIPTEN_KEEPALIVE void dravnikReadingFinish(int which) {
  using namespace dravnik::web;
  if (which >= 0 && which <= 1 && readings[which]) readings[which]->finish();
}

// What program loaded from which; 64-bit figures as doubles, exact up to
// 2^53.
EMSCRIPTEN_KEEPALIVE double dravnikReadingLoaded(int which, int program) {
  const auto* outcome = dravnik::web::outcomeOf(which, program);
  return outcome != nullptr ? static_cast<double>(outcome->loaded) : 0;
}

// The first line the program dropped (0 for none), the index of the rule it
// broke (-1 for none), and the line's first bytes.
EMSCRIPTEN_KEEPALIVE double dravnikReadingDropLine(int which, int program) {
  const auto* outcome = dravnik::web::outcomeOf(which, program);
  return outcome != nullptr ? static_cast<double>(outcome->firstDrop.line) : 0;
}

EMSCRIPTEN_KEEPALIVE int dravnikReadingDropRule(int which, int program) {
  const auto* outcome = dravnik::web::outcomeOf(which, program);
  if (outcome == nullptr || outcome->firstDrop.rule == dravnik::readers::Drop::kNone) return -1;
  return static_cast<int>(outcome->firstDrop.rule);
}

EMSCRIPTEN_KEEPALIVE const char* dravnikReadingDropShown(int which, int program) {
  const auto* outcome = dravnik::web::outcomeOf(which, program);
  return outcome != nullptr ? outcome->firstDrop.shown.data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t dravnikReadingDropShownLength(int which, int program) {
  const auto* outcome = dravnik::web::outcomeOf(which, program);
  return outcome != nullptr ? outcome->firstDrop.shownLength : 0;
}

EMSCRIPTEN_KEEPALIVE int dravnikReadingDropShownCut(int which, int program) {
  const auto* outcome = dravnik::web::outcomeOf(which, program);
  return outcome != nullptr && outcome->firstDrop.shownCut ? 1 : 0;
}

}  // extern "C"

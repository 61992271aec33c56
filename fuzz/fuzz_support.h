// Helpers shared by the fuzz targets: taking choices off the front of the
// fuzzer's bytes, and plain whole-string forms of the file conventions that
// the streaming code is checked against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filter/filter.h"

namespace dravnik::fuzz {

// The fuzzer's bytes: a few leading bytes choose how to run, the rest is the
// text under test.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // 0 once the bytes have run out, so that every input is usable.
  std::uint8_t takeByte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// The five options from the five lowest bits.
inline RunOptions optionsFromBits(std::uint8_t bits) {
  RunOptions options;
  options.trimNumbers = (bits & 1) != 0;
  options.replaceDate = (bits & 2) != 0;
  options.replaceTime = (bits & 4) != 0;
  options.dropComment = (bits & 8) != 0;
  options.dropSymbolLines = (bits & 16) != 0;
  return options;
}

// What each target checks of one input; fuzz_entry.cc hands it to libFuzzer.
void checkOneInput(FuzzInput& input);

// A broken property: libFuzzer keeps the input that led here.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

inline void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// The input as the filter sees it: the byte 0x1A and all after it are gone.
inline std::string_view beforeEndMark(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\x1A'));
}

// The lines in their in-memory form: CR LF becomes '\n', a lone CR stays,
// and the last line may lack its line end.
inline std::vector<std::string> inMemoryLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t lineFeed = bytes.find('\n');
    const std::size_t length = lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
    std::string line(bytes.substr(0, length));
    if (lineFeed != std::string_view::npos && line.size() >= 2 && line[line.size() - 2] == '\r') {
      line.erase(line.size() - 2, 1);
    }
    lines.push_back(std::move(line));
    bytes.remove_prefix(length);
  }
  return lines;
}

// The bytes that go out for text in its in-memory form.
inline std::string withCrLf(std::string_view text) {
  std::string bytes;
  for (const char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  return bytes;
}

inline std::string joined(std::span<const std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

}  // namespace dravnik::fuzz

// Prints what each program loads from each file named, one JSON object a
// line: {"gpsbabel": [loaded, first dropped line, its rule], ...}, the rule
// -1 where nothing was dropped. For comparing the counting with the programs
// themselves. --block N pushes the bytes N at a time (default 1 MiB).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "readers/readers.h"

namespace {

bool countFile(const char* path, std::size_t blockSize) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: cannot open\n", path);
    return false;
  }
  const std::unique_ptr<dravnik::readers::FileReading> reading =
      dravnik::readers::makeFileReading();
  std::vector<char> block(blockSize);
  for (;;) {
    const std::size_t count = std::fread(block.data(), 1, block.size(), file);
    if (count > 0) reading->push({block.data(), count});
    if (count < block.size()) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "%s: cannot read\n", path);
    return false;
  }
  reading->finish();
  const char* separator = "{";
  for (const dravnik::readers::Program program : dravnik::readers::kAllPrograms) {
    const dravnik::readers::Outcome& outcome = reading->outcome(program);
    const long long rule = outcome.firstDrop.rule == dravnik::readers::Drop::kNone
                               ? -1
                               : static_cast<long long>(outcome.firstDrop.rule);
    const std::string_view id = dravnik::readers::rulesOf(program).id;
    std::printf("%s\"%.*s\": [%llu, %llu, %lld]", separator, static_cast<int>(id.size()), id.data(),
                static_cast<unsigned long long>(outcome.loaded),
                static_cast<unsigned long long>(outcome.firstDrop.line), rule);
    separator = ", ";
  }
  std::printf("}\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t blockSize = 1 << 20;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--block") == 0) {
    blockSize = std::strtoull(argv[2], nullptr, 10);
    first = 3;
  }
  if (blockSize == 0 || first >= argc) {
    std::fprintf(stderr, "usage: %s [--block N] FILE...\n", argv[0]);
    return 2;
  }
  bool allRead = true;
  for (int i = first; i < argc; ++i) allRead = countFile(argv[i], blockSize) && allRead;
  return allRead ? 0 : 1;
}

// The counting of what other programs load, over any bytes: each program's
// outcome must not depend on how the bytes arrive, nor on whether it reads
// alone or beside the others, and a drop names a line of the file and a rule
// of the program's own table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "readers/readers.h"

namespace dravnik::fuzz {
namespace {

using readers::FileReading;
using readers::Outcome;
using readers::Program;

std::unique_ptr<FileReading> readInPieces(std::unique_ptr<FileReading> reading,
                                          std::string_view bytes, std::size_t piece) {
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reading->push({bytes.data() + at, std::min(piece, bytes.size() - at)});
  }
  reading->finish();
  return reading;
}

bool sameOutcome(const Outcome& a, const Outcome& b) {
  const readers::Drop& x = a.firstDrop;
  const readers::Drop& y = b.firstDrop;
  return a.loaded == b.loaded && x.line == y.line && x.rule == y.rule &&
         x.shownLength == y.shownLength && x.shownCut == y.shownCut &&
         std::equal(x.shown.begin(), x.shown.begin() + x.shownLength, y.shown.begin());
}

}  // namespace

void checkOneInput(FuzzInput& input) {
  const std::size_t piece = 1 + input.takeByte() % 97;
  const std::string_view bytes = input.rest();
  const auto whole = readInPieces(readers::makeFileReading(), bytes, bytes.size() + 1);
  const auto pieces = readInPieces(readers::makeFileReading(), bytes, piece);
  const auto lines = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  for (const Program program : readers::kAllPrograms) {
    const Outcome& outcome = whole->outcome(program);
    check(sameOutcome(outcome, pieces->outcome(program)), "the same outcome in pieces");
    const auto alone = readInPieces(readers::makeFileReadingOf(program), bytes, piece);
    check(sameOutcome(outcome, alone->outcome(program)), "the same outcome read alone");
    const readers::Drop& drop = outcome.firstDrop;
    check((drop.line == 0) == (drop.rule == readers::Drop::kNone), "a drop has a line and a rule");
    check(drop.line <= lines, "a drop's line is one of the file's");
    check(drop.rule == readers::Drop::kNone || drop.rule < readers::rulesOf(program).rules.size(),
          "a drop's rule is in the program's table");
    check(drop.shownLength <= readers::Drop::kShownBytes, "a drop shows at most its bytes");
  }
}

}  // namespace dravnik::fuzz

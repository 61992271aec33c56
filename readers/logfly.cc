// How Logfly reads a waypoint file: not yet modelled, it loads nothing.
#include <memory>

#include "readers/program_reading.h"
#include "readers/programs.h"

namespace dravnik::readers {
namespace {

class LogflyReading final : public ProgramReading {
 public:
  void line(const Line& /*line*/) override {}
  void end(std::uint64_t /*lines*/, bool /*endsWithLineFeed*/) override {}
  const Outcome& outcome() const override { return outcome_; }

 private:
  Outcome outcome_;
};

}  // namespace

const ProgramRules& logflyRules() {
  static const ProgramRules rules{Program::logfly, "logfly", "Logfly", {}};
  return rules;
}

std::unique_ptr<ProgramReading> makeLogflyReading() { return std::make_unique<LogflyReading>(); }

}  // namespace dravnik::readers

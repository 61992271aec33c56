// How XCSoar reads a waypoint file: not yet modelled, it loads nothing.
#include <memory>

#include "readers/program_reading.h"
#include "readers/programs.h"

namespace dravnik::readers {
namespace {

class XcsoarReading final : public ProgramReading {
 public:
  void line(const Line& /*line*/) override {}
  void end(std::uint64_t /*lines*/, bool /*endsWithLineFeed*/) override {}
  const Outcome& outcome() const override { return outcome_; }

 private:
  Outcome outcome_;
};

}  // namespace

const ProgramRules& xcsoarRules() {
  static const ProgramRules rules{Program::xcsoar, "xcsoar", "XCSoar", {}};
  return rules;
}

std::unique_ptr<ProgramReading> makeXcsoarReading() { return std::make_unique<XcsoarReading>(); }

}  // namespace dravnik::readers

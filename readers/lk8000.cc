// How LK8000 reads a waypoint file: not yet modelled, it loads nothing.
#include <memory>

#include "readers/program_reading.h"
#include "readers/programs.h"

namespace dravnik::readers {
namespace {

class Lk8000Reading final : public ProgramReading {
 public:
  void line(const Line& /*line*/) override {}
  void end(std::uint64_t /*lines*/, bool /*endsWithLineFeed*/) override {}
  const Outcome& outcome() const override { return outcome_; }

 private:
  Outcome outcome_;
};

}  // namespace

const ProgramRules& lk8000Rules() {
  static const ProgramRules rules{Program::lk8000, "lk8000", "LK8000", {}};
  return rules;
}

std::unique_ptr<ProgramReading> makeLk8000Reading() { return std::make_unique<Lk8000Reading>(); }

}  // namespace dravnik::readers

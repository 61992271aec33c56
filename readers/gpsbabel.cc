// How GPSBabel reads a waypoint file: not yet modelled, it loads nothing.
#include <memory>

#include "readers/program_reading.h"
#include "readers/programs.h"

namespace dravnik::readers {
namespace {

class GpsbabelReading final : public ProgramReading {
 public:
  void line(const Line& /*line*/) override {}
  void end(std::uint64_t /*lines*/, bool /*endsWithLineFeed*/) override {}
  const Outcome& outcome() const override { return outcome_; }

 private:
  Outcome outcome_;
};

}  // namespace

const ProgramRules& gpsbabelRules() {
  static const ProgramRules rules{Program::gpsbabel, "gpsbabel", "GPSBabel", {}};
  return rules;
}

std::unique_ptr<ProgramReading> makeGpsbabelReading() {
  return std::make_unique<GpsbabelReading>();
}

}  // namespace dravnik::readers

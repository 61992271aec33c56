// Each program's module: its rules and its reading of a file.
#pragma once

#include <memory>

#include "readers/program_reading.h"
#include "readers/readers.h"

namespace dravnik::readers {

const ProgramRules& gpsbabelRules();
const ProgramRules& xcsoarRules();
const ProgramRules& lk8000Rules();
const ProgramRules& logflyRules();
const ProgramRules& goWaypointRules();

std::unique_ptr<ProgramReading> makeGpsbabelReading();
std::unique_ptr<ProgramReading> makeXcsoarReading();
std::unique_ptr<ProgramReading> makeLk8000Reading();
std::unique_ptr<ProgramReading> makeLogflyReading();
std::unique_ptr<ProgramReading> makeGoWaypointReading();

}  // namespace dravnik::readers

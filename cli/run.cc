#include "cli/run.h"

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/files.h"
#include "cli/messages.h"
#include "filter/filter.h"

namespace dravnik {
namespace {

// The input is closed already. Closes the output and leaves no cut-short
// output behind.
int finishRun(const FilterResult& result, OutputFile& output, const CommandLine& line) {
  const bool outputClosed = output.close();
  if (result.status == FilterStatus::readFailed) {
    output.removeIfRegularFile();
    printMessage(messages::inputNotRead(line.inputName));
    return kExitFailed;
  }
  if (result.status == FilterStatus::writeFailed || !outputClosed) {
    output.removeIfRegularFile();
    printMessage(messages::outputNotWritten(line.outputName));
    return kExitFailed;
  }
  printMessage(messages::compressed(result.counts));
  return kExitCompleted;
}

}  // namespace

int runDravnik(std::span<const char* const> args) {
  prepareProcess();
  printMessage(messages::banner());

  const CommandLine line = parseCommandLine(args.empty() ? args : args.subspan(1));
  if (line.usageError) {
    printMessage(messages::usage());
    return kExitFailed;
  }

  std::unique_ptr<InputFile> input = InputFile::open(line.inputName);
  if (!input) {
    printMessage(messages::inputNotOpened(line.inputName));
    return kExitFailed;
  }
  // Opening the output would empty the input before a byte of it is read.
  if (input->isSameFileAs(line.outputName)) {
    printMessage(messages::outputIsInput(line.outputName));
    return kExitFailed;
  }
  const std::unique_ptr<OutputFile> output = OutputFile::create(line.outputName);
  if (!output) {
    printMessage(messages::outputNotOpened(line.outputName));
    return kExitFailed;
  }

  const FilterResult result = runFilter(*input, *output, line.options);
  input.reset();
  return finishRun(result, *output, line);
}

}  // namespace dravnik

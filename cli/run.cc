#include "cli/run.h"

#include <exception>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/files.h"
#include "cli/interruption.h"
#include "cli/messages.h"
#include "filter/filter.h"

namespace dravnik {
namespace {

struct RunFiles {
  FileName input;
  FileName output;
};

// The input is closed already. Closes the output and leaves no cut-short
// output behind.
int finishRun(const FilterResult& result, OutputFile& output, const RunFiles& files) {
  const bool outputClosed = output.close();
  if (result.status == FilterStatus::readFailed) {
    output.removeWritten();
    printMessage(messages::inputNotRead(files.input.shown));
    return kExitFailed;
  }
  if (result.status == FilterStatus::writeFailed || !outputClosed) {
    output.removeWritten();
    printMessage(messages::outputNotWritten(files.output.shown));
    return kExitFailed;
  }
  printMessage(messages::compressed(result.counts));
  return kExitCompleted;
}

int runOnFiles(const RunFiles& files, const RunOptions& options) {
  std::unique_ptr<InputFile> input = InputFile::open(files.input);
  if (!input) {
    printMessage(messages::inputNotOpened(files.input.shown));
    return kExitFailed;
  }
  // Opening the output would empty the input before a byte of it is read.
  if (input->isSameRegularFileAs(files.output)) {
    printMessage(messages::outputIsInput(files.output.shown));
    return kExitFailed;
  }
  // The messages would land in the middle of the data.
  const std::unique_ptr<OutputFile> output =
      isStandardOutput(files.output) ? nullptr : OutputFile::create(files.output);
  if (!output) {
    printMessage(messages::outputNotOpened(files.output.shown));
    return kExitFailed;
  }

  const RemovalOnInterruption removal(*output);
  const FilterResult result = runFilter(*input, *output, options);
  input.reset();
  return finishRun(result, *output, files);
}

}  // namespace

int runDravnik(const Arguments& arguments) {
  try {
    prepareProcess();
    printMessage(messages::banner());

    const std::span<const char* const> args = arguments.shown();
    const CommandLine line = parseCommandLine(args.empty() ? args : args.subspan(1));
    if (line.usageError) {
      printMessage(messages::usage());
      return kExitFailed;
    }
    return runOnFiles({arguments.fileName(line.inputName), arguments.fileName(line.outputName)},
                      line.options);
  } catch (const std::exception&) {
    // Only allocations throw here, and none while an output is unfinished:
    // the filter reports running out of memory as a read failure.
    return kExitFailed;
  }
}

}  // namespace dravnik

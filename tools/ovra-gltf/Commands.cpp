/*
 * Carries out the parsed commands and prints their reports. The sample and a single conversion
 * check their paths, guard the output against an interrupt, load the module, write, and then
 * report as the verbosity allows. A conversion into a folder is planned first and handed to
 * RunBatch. Errors leave as exceptions, so outside a batch the only value returned is 0.
 */
#include "Commands.h"

#include <iostream>

#include "Batch.h"
#include "Convert.h"
#include "Failure.h"
#include "Host.h"
#include "IgnoredOptions.h"
#include "Interrupt.h"
#include "Output.h"
#include "Preflight.h"
#include "Progress.h"
#include "Sample.h"
#include "Worker.h"
#include "Unrecoverable.h"

namespace ovra::tool {
namespace {

void Print(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::cout << line << "\n";
}

void Warn(const std::vector<std::string>& warnings, Verbosity verbosity) {
  if (verbosity == Verbosity::Quiet) return;
  for (const std::string& warning : warnings) std::cerr << WarningLine(warning) << "\n";
}

// Needs at least one input, since front() of an empty list is undefined; only the first is
// converted.
int ConvertOne(const ConvertCommand& command) {
  const std::string& input = command.inputs.front();
  Warn(IgnoredOptions(command, command.inputs), command.verbosity);
  CheckInput(input);
  CheckOutputFile(command.output);
  // Declared before the module and so destroyed after it: the guard outlasts the module's
  // unloading.
  RemoveOnInterrupt removeOnInterrupt(command.output);
  const ConvertingFile converting(input);
  Module module;
  // The progress line is gone before the report below takes its place.
  const Converted converted = [&] {
    Progress progress("converting " + input);
    return ConvertInput(module, command, input, command.output, &progress, &removeOnInterrupt);
  }();
  for (const std::string& warning : converted.warnings) Warn({input + ": " + warning}, command.verbosity);
  if (command.verbosity == Verbosity::Quiet) return 0;
  std::cout << ConvertedLine(input, command.output, converted) << "\n";
  if (command.verbosity == Verbosity::Verbose) Print(DetailLines(converted));
  return 0;
}

}  // namespace

int RunSample(const SampleCommand& command) {
  const std::string& output = command.output;
  CheckOutputFile(output);
  const RemoveOnInterrupt removeOnInterrupt(output);
  Module module;
  // A name ending in .gltf, in any letter case, makes this false; any other name makes it true.
  const bool glb = !IsJsonName(output);
  const Module::Written written =
      module.Write(output, [glb](std::shared_ptr<importData>& data) { return BuildSample(data, glb); });
  if (command.verbosity == Verbosity::Quiet) return 0;
  // The header is what the module reads back: showing it is the sample's job.
  std::cout << "wrote " << output << " (" << Count(written.bytes, "byte") << ")\n";
  Print(HeaderLines(written));
  if (command.verbosity == Verbosity::Verbose) std::cout << TimesLine(written) << "\n";
  return 0;
}

int RunConvert(const ConvertCommand& command) {
  if (command.folder.empty()) return ConvertOne(command);
  std::vector<std::string> notes;
  const std::vector<BatchItem> items = PlanBatch(command, notes);
  Warn(notes, command.verbosity);
  // The planned files are passed on rather than command.inputs, which may name folders.
  std::vector<std::string> inputs;
  for (const BatchItem& item : items) inputs.push_back(item.input);
  Warn(IgnoredOptions(command, inputs), command.verbosity);
  // One module serves the whole batch, loaded once the plan stands: a Usage from PlanBatch ends
  // the run before it.
  Module module;
  return RunBatch(module, command, items);
}

}  // namespace ovra::tool

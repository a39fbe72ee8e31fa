#include "Commands.h"

#include <filesystem>
#include <iostream>

#include "Batch.h"
#include "Convert.h"
#include "Failure.h"
#include "Host.h"
#include "Interrupt.h"
#include "Progress.h"
#include "Sample.h"

namespace ovra::tool {
namespace {

void Report(const std::string& path, const std::vector<std::pair<std::string, std::string>>& header) {
  std::cout << "wrote " << path << " (" << std::filesystem::file_size(path) << " bytes)\n";
  for (const auto& [key, text] : header) std::cout << "  " << key << ": " << text << "\n";
}

int ConvertOne(const ConvertCommand& command) {
  const std::string& input = command.inputs.front();
  const RemoveOnInterrupt removeOnInterrupt(command.output);
  Module module;
  // The progress line is gone before the report below takes its place.
  const Converted converted = [&] {
    Progress progress("converting " + input);
    return ConvertFile(module, input, command.output, command.options, &progress);
  }();
  std::cout << "converted " << input << " (" << converted.summary << ")\n";
  Report(command.output, converted.header);
  return 0;
}

}  // namespace

int RunSample(const SampleCommand& command) {
  const std::string& output = command.output;
  const RemoveOnInterrupt removeOnInterrupt(output);
  Module module;
  const bool glb = !IsJsonName(output);
  Report(output, module.Write(output, [glb](std::shared_ptr<importData>& data) { return BuildSample(data, glb); }));
  return 0;
}

int RunConvert(const ConvertCommand& command) {
  if (command.folder.empty()) return ConvertOne(command);
  const std::vector<BatchItem> items = PlanBatch(command);
  Module module;
  return RunBatch(module, command, items);
}

}  // namespace ovra::tool

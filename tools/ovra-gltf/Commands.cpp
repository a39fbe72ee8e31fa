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
#include "Usage.h"

namespace ovra::tool {
namespace {

void CheckOutputName(const std::string& output) {
  if (!IsOutputName(output)) throw Failure(output, "the output's name must end in .glb or .gltf");
}

void Report(const std::string& path, const std::vector<std::pair<std::string, std::string>>& header) {
  std::cout << "wrote " << path << " (" << std::filesystem::file_size(path) << " bytes)\n";
  for (const auto& [key, text] : header) std::cout << "  " << key << ": " << text << "\n";
}

int ConvertOne(const ConvertCommand& command) {
  const std::string& input = command.inputs.front();
  CheckOutputName(command.output);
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

int RunSample(const std::vector<std::string>& args) {
  if (args.size() != 1) throw Usage("sample takes one output file");
  const std::string& output = args.front();
  CheckOutputName(output);
  const RemoveOnInterrupt removeOnInterrupt(output);
  Module module;
  const bool glb = !IsJsonName(output);
  Report(output, module.Write(output, [glb](std::shared_ptr<importData>& data) { return BuildSample(data, glb); }));
  return 0;
}

int RunConvert(const std::vector<std::string>& args) {
  const ConvertCommand command = ParseConvert(args);
  if (command.folder.empty()) return ConvertOne(command);
  const std::vector<BatchItem> items = PlanBatch(command);
  Module module;
  return RunBatch(module, command, items);
}

}  // namespace ovra::tool

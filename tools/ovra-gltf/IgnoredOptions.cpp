/*
 * Collects a warning for each given option that does nothing for this run or for some of its
 * inputs. Options tied to a batch or to --compress are checked against the command alone, those
 * bound to formats against each input's format. Nothing is refused here, and an empty result means
 * there is nothing to warn about.
 */
#include "IgnoredOptions.h"

#include <algorithm>

#include "Formats.h"

namespace ovra::tool {
namespace {

bool Takes(const InputFormat& format, const std::string& option) {
  return std::find(format.options.begin(), format.options.end(), option) != format.options.end();
}

// "STL", "STEP and IGES": the formats that take `option`.
std::string FormatsTaking(const std::string& option) {
  return FormatNames([&option](const InputFormat& format) { return Takes(format, option); });
}

// An option that several formats take, such as --deflection for STEP and IGES, is kept once, so
// that it is warned about once.
std::vector<std::string> FormatBoundOptions() {
  std::vector<std::string> options;
  for (const InputFormat& format : InputFormats()) {
    for (const std::string& option : format.options) {
      if (std::find(options.begin(), options.end(), option) == options.end()) options.push_back(option);
    }
  }
  return options;
}

}  // namespace

std::vector<std::string> IgnoredOptions(const ConvertCommand& command, const std::vector<std::string>& inputs) {
  std::vector<std::string> warnings;
  const bool batch = !command.folder.empty();
  if (!batch && command.given.count("--jobs")) warnings.push_back("--jobs applies to a batch (-o) only; ignored");
  if (!batch && command.given.count("--format"))
    warnings.push_back("--format applies to a batch (-o) only; ignored, the output's name picks the form");
  for (const char* bits : {"--quantize-position", "--quantize-normal"}) {
    // Only the presence of --compress counts here, not its value.
    if (command.given.count(bits) && !command.given.count("--compress"))
      warnings.push_back(std::string(bits) + " applies with --compress draco only; ignored");
  }
  for (const std::string& option : FormatBoundOptions()) {
    if (!command.given.count(option)) continue;
    std::vector<const std::string*> skipped;
    for (const std::string& input : inputs) {
      const InputFormat* format = FormatOf(input);
      // An input without a readable format is passed over, as there is no option list to hold it
      // against.
      if (format && !Takes(*format, option)) skipped.push_back(&input);
    }
    if (skipped.empty()) continue;
    // One file stands for all: --unit with a.step, b.step and c.stl ends in "ignored for a.step
    // and 1 more".
    const std::string more = skipped.size() > 1 ? " and " + std::to_string(skipped.size() - 1) + " more" : "";
    warnings.push_back(option + " applies to " + FormatsTaking(option) + " input only; ignored for " + *skipped.front() +
                       more);
  }
  return warnings;
}

}  // namespace ovra::tool

#include "Options.h"

#include <charconv>
#include <cmath>
#include <map>

#include "Usage.h"

namespace ovra::tool {
namespace {

const std::map<std::string, Unit> kUnits = {
    {"mm", Unit::Millimetre}, {"cm", Unit::Centimetre}, {"m", Unit::Metre}, {"in", Unit::Inch}};
const std::map<std::string, UpAxis> kAxes = {{"y", UpAxis::Y}, {"z", UpAxis::Z}};

template <typename T>
T Choice(const std::map<std::string, T>& choices, const std::string& option, const std::string& value) {
  const auto found = choices.find(value);
  if (found != choices.end()) return found->second;
  std::string names;
  for (const auto& [name, _] : choices) names += (names.empty() ? "" : "|") + name;
  throw Usage(option + " takes " + names + ", not \"" + value + "\"");
}

unsigned Jobs(const std::string& value) {
  unsigned jobs = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  if (ec != std::errc() || end != value.data() + value.size() || jobs == 0) {
    throw Usage("-j takes a number of threads, not \"" + value + "\"");
  }
  return jobs;
}

// A positive number, as the tessellation options take.
double Positive(const std::string& option, const std::string& value) {
  double number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc() || end != value.data() + value.size() || !(number > 0) || !std::isfinite(number)) {
    throw Usage(option + " takes a positive number, not \"" + value + "\"");
  }
  return number;
}

}  // namespace

double MetresPer(Unit unit) {
  switch (unit) {
    case Unit::Millimetre: return 0.001;
    case Unit::Centimetre: return 0.01;
    case Unit::Metre: return 1.0;
    case Unit::Inch: return 0.0254;
  }
  return 1.0;
}

ConvertCommand ParseConvert(const std::vector<std::string>& args) {
  ConvertCommand command;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue =
        arg == "--unit" || arg == "--up" || arg == "-o" || arg == "-j" || arg == "--deflection" || arg == "--angle";
    if (takesValue && i + 1 == args.size()) throw Usage(arg + " needs a value");
    if (arg == "--unit") command.options.unit = Choice(kUnits, arg, args[++i]);
    else if (arg == "--up") command.options.up = Choice(kAxes, arg, args[++i]);
    else if (arg == "-o") command.folder = args[++i];
    else if (arg == "-j") command.jobs = Jobs(args[++i]);
    else if (arg == "--normals") command.options.normals = true;
    else if (arg == "--deflection") command.options.deflection = Positive(arg, args[++i]);
    else if (arg == "--angle") command.options.angle = Positive(arg, args[++i]);
    else if (arg.size() > 1 && arg[0] == '-') throw Usage("unknown option " + arg);
    else positional.push_back(arg);
  }
  if (command.folder.empty()) {
    if (positional.size() != 2) throw Usage("convert takes IN OUT, or -o OUTDIR IN...");
    command.output = positional.back();
    positional.pop_back();
  } else if (positional.empty()) {
    throw Usage("no input to convert");
  }
  command.inputs = std::move(positional);
  return command;
}

}  // namespace ovra::tool

/*
 * Binds the command line of `convert` and `sample` to their command structs with CLI11, then
 * checks what the parser cannot. The Add functions run before parsing and tie each option to a
 * field or a callback; the Finish functions run after it, sort the positional words into inputs
 * and output, and throw Usage on a wrong count or output name. The parser holds references into
 * the command and the positional vector, so both must stay alive and in place until parsing ends.
 */
#include "Options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "Formats.h"
#include "Host.h"
#include "Usage.h"

namespace ovra::tool {
namespace {

// Each table gives the accepted words, the list shown by --help and the value stored, so a new
// choice needs one entry here. The map sorts its keys, hence "cm|in|m|mm" whatever the order
// written.
const std::map<std::string, Unit> kUnits = {
    {"mm", Unit::Millimetre}, {"cm", Unit::Centimetre}, {"m", Unit::Metre}, {"in", Unit::Inch}};
const std::map<std::string, UpAxis> kAxes = {{"y", UpAxis::Y}, {"z", UpAxis::Z}};
const std::map<std::string, std::string> kFormats = {{"glb", ".glb"}, {"gltf", ".gltf"}};
const std::map<std::string, web::Compression> kCompressions = {{"draco", web::Compression::Draco}};
constexpr double kRightAngle = 1.5707963267948966;
constexpr double kLongestTimeout = 1e7;  // about four months: longer is no limit

template <typename T>
std::string Names(const std::map<std::string, T>& choices) {
  std::string names;
  for (const auto& [name, _] : choices) names += (names.empty() ? "" : "|") + name;
  return names;
}

std::string Quote(const std::string& value) { return "'" + value + "'"; }

// The parser's validators answer with the reason, which it puts after the
// option's name: "--unit: takes cm|in|m|mm, not 'yards'".
template <typename T>
CLI::Validator OneOf(const std::map<std::string, T>& choices) {
  // The lambda keeps a reference to `choices`, so pass only tables that outlive the parser, as the
  // constants above do, never a temporary. The empty description stops CLI11 from adding text to
  // the option's type name in --help.
  return CLI::Validator(
      [&choices](std::string& value) {
        return choices.count(value) ? std::string() : "takes " + Names(choices) + ", not " + Quote(value);
      },
      "");
}

// A finite number in (low, high].
CLI::Validator Within(double low, double high, const std::string& range) {
  return CLI::Validator(
      [low, high, range](std::string& value) {
        double number = 0;
        // `from_chars` stops at the first character it cannot use, so the whole text counts as a
        // number only if `end` reaches its end: "0.5rad" stops after "0.5" and is refused. It also
        // reads "inf" and "nan", which `isfinite` turns away.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        const bool parsed = ec == std::errc() && end == value.data() + value.size() && std::isfinite(number);
        return parsed && number > low && number <= high ? std::string()
                                                        : "takes a number in " + range + ", not " + Quote(value);
      },
      "");
}

CLI::Validator Threads() {
  return CLI::Validator(
      [](std::string& value) {
        unsigned jobs = 0;
        // For an unsigned type `from_chars` takes no minus sign, so "-1" fails instead of wrapping
        // to a huge count. 0 is refused too, although the field's own 0 means one per core: that
        // is had by leaving the option out.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
        return ec == std::errc() && end == value.data() + value.size() && jobs > 0
                   ? std::string()
                   : "takes a number of threads (1 or more), not " + Quote(value);
      },
      "");
}

#if OVRA_WITH_CAD
const char* const kUnitHelp = "the STL input's unit (mm); STEP and IGES files state theirs. The scene is in metres";
#else
const char* const kUnitHelp = "the STL input's unit (mm). The scene is in metres";
#endif

// The forms for the web: what each reader needs and what it saves is in
// the docs; --help says it in short.
void AddWebOptions(CLI::App& app, ConvertOptions& options) {
  app.add_flag("--edges", options.edges,
               "STEP and IGES: the boundary edges of every face as lines in one dark material, as CAD viewers "
               "draw them (every reader draws lines; they cost more than Draco's triangles)");
  // Kept in a variable so that --quantize can name it as excluded: giving both is a parse error.
  CLI::Option* compress =
      app.add_option_function<std::string>(
             "--compress", [&options](const std::string& name) { options.web.compression = kCompressions.at(name); },
             "compress every mesh with Draco (KHR_draco_mesh_compression; read by three.js with its Draco "
             "decoder, Blender, Babylon.js): 0.09x the plain file on KiCad models")
          ->type_name(Names(kCompressions))
          ->check(OneOf(kCompressions));
  app.add_flag("--quantize", options.web.quantize,
               "positions as 16-bit and normals as 8-bit integers (KHR_mesh_quantization; read without any "
               "decoder by three.js, Blender, Babylon.js): 0.57x the plain file on KiCad models")
      ->excludes(compress);
  // `capture_default_str` copies the field's value into the help as it is at this moment, so the
  // defaults must be set before the options are added.
  app.add_option("--quantize-position", options.web.positionBits, "Draco: bits a position coordinate")
      ->type_name("BITS")
      ->capture_default_str()
      ->check(CLI::Range(8, 30));
  app.add_option("--quantize-normal", options.web.normalBits, "Draco: bits a normal")
      ->type_name("BITS")
      ->capture_default_str()
      ->check(CLI::Range(4, 30));
}

void AddVerbosity(CLI::App& app, Verbosity& verbosity) {
  // Both flags write the same variable, so when both are given the callback that runs last
  // decides.
  app.add_flag_callback("-q,--quiet", [&verbosity] { verbosity = Verbosity::Quiet; }, "print nothing but errors");
  app.add_flag_callback("-v,--verbose", [&verbosity] { verbosity = Verbosity::Verbose; },
                        "print the file header the module reads back and the time of each stage");
}

void CheckOutputName(const std::string& output, const std::string& command) {
  if (!IsOutputName(output)) throw Usage(Quote(output) + ": the output's name must end in .glb or .gltf", command);
}

}  // namespace

double MetresPer(Unit unit) {
  // Without a default label a compiler can warn when a new unit lacks its case; the return after
  // the switch serves only a value outside the enum.
  switch (unit) {
    case Unit::Millimetre: return 0.001;
    case Unit::Centimetre: return 0.01;
    case Unit::Metre: return 1.0;
    case Unit::Inch: return 0.0254;
  }
  return 1.0;
}

// One entry an option: its names, where its value goes, what --help says.
void AddConvertOptions(CLI::App& app, ConvertCommand& command, std::vector<std::string>& positional) {
  // An option given twice takes the later value, as in most tools.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // The callbacks run during parsing, after this function has returned. Capturing `options` by
  // reference is still valid then, because it is itself a reference and they reach the caller's
  // `command.options`.
  ConvertOptions& options = command.options;
  // The table lookup with `at` cannot throw, since the check refuses unknown words before the
  // callback runs. Without the option `unit` stays empty, which leaves each format its own
  // default.
  app.add_option_function<std::string>(
         "--unit", [&options](const std::string& name) { options.unit = kUnits.at(name); },
         kUnitHelp)
      ->type_name(Names(kUnits))
      ->check(OneOf(kUnits));
  app.add_option_function<std::string>(
         "--up", [&options](const std::string& name) { options.up = kAxes.at(name); },
         "the input's up axis (z); the scene has Y up")
      ->type_name(Names(kAxes))
      ->check(OneOf(kAxes));
  app.add_flag("--normals", options.normals,
               "STL: keep three corners a triangle with its facet normal (by default positions are welded "
               "and normals left out)");
  // The defaults in brackets in these help texts are typed by hand, so a change to one in
  // Options.h needs the same change here.
  app.add_option("--deflection", options.deflection,
                 "STEP and IGES: the chordal deviation of the tessellation as a fraction of each part's "
                 "bounding-box diagonal, a part counting as at least a tenth of the whole model's and at most "
                 "20 mm (0.001)")
      ->type_name("F")
      ->check(Within(0, HUGE_VAL, "(0, inf)"));
  // The upper end is included but compared as typed: 1.57 passes, 1.5708 is just above the limit
  // and is refused.
  app.add_option("--angle", options.angle,
                 "STEP and IGES: the largest angle between the normals of neighbouring facets, in radians, "
                 "whatever the part's size (0.5)")
      ->type_name("RAD")
      ->check(Within(0, kRightAngle, "(0, pi/2]"));
  AddWebOptions(app, options);
  app.add_option("-o,--output-dir", command.folder, "convert every IN into OUTDIR, one file each (a batch)")
      ->type_name("OUTDIR");
  app.add_option_function<std::string>(
         "--format", [&command](const std::string& name) { command.extension = kFormats.at(name); },
         "the form of a batch's files: glb (binary, the default) or gltf (JSON)")
      ->type_name(Names(kFormats))
      ->check(OneOf(kFormats));
  app.add_option("-j,--jobs", command.jobs, "a batch converts N files at a time (default: one per core)")
      ->type_name("N")
      ->check(Threads());
  app.add_flag_callback("--no-recursive", [&command] { command.recursive = false; },
                        "a folder given as IN: its own files only, not those of its subfolders (by default its "
                        "subfolders are searched too, their files written into the same subfolders of OUTDIR)");
  app.add_option("--timeout", command.limits.timeoutSeconds,
                 "STEP and IGES: give up on a file whose conversion takes longer (default: no limit)")
      ->type_name("SECONDS")
      ->check(Within(0, kLongestTimeout, "(0, 1e7]"));
  // The transform runs before the check, so the range sees plain bytes: "512M" becomes 536870912,
  // counting 1024 to the K. A size of 0 is refused, as 0 in the field stands for no limit.
  app.add_option("--max-memory", command.limits.memoryBytes,
                 "STEP and IGES: the memory (address space) a file's conversion may take, e.g. 512M or 2G "
                 "(default: no limit); a file that needs more fails with \"not enough memory\"")
      ->type_name("SIZE")
      ->transform(CLI::AsSizeValue(false).description(""))
      ->check(CLI::Range(uint64_t{1}, std::numeric_limits<uint64_t>::max()).description(""));
  AddVerbosity(app, command.verbosity);
  app.add_option("files", positional,
                 std::string("IN OUT, or with -o the inputs: ") + InputFormatNames() + " files and folders of them")
      ->type_name("FILE");
}

void AddSampleOptions(CLI::App& app, SampleCommand& command, std::vector<std::string>& positional) {
  AddVerbosity(app, command.verbosity);
  // Bound to a vector, though one file is wanted, so that FinishSample can count the words and
  // report a wrong number as Usage.
  app.add_option("file", positional, "OUT.glb or OUT.gltf")->type_name("OUT");
}

void FinishConvert(ConvertCommand& command, const CLI::App& app, std::vector<std::string> positional) {
  for (const CLI::Option* option : app.get_options()) {
    // Options left at their defaults have a count of 0 and stay out. `get_name` gives the long
    // name even if the short one was typed: -j is recorded as "--jobs".
    if (option->count() > 0) command.given.insert(option->get_name());
  }
  // The folder decides the form. Without it, "a.stl b.glb" makes b.glb the output and leaves a.stl
  // as the single input; with it, every word is an input and `output` stays empty.
  if (command.folder.empty()) {
    if (positional.size() != 2) throw Usage("convert takes IN OUT, or -o OUTDIR IN...", "convert");
    command.output = positional.back();
    positional.pop_back();
    CheckOutputName(command.output, "convert");
  } else if (positional.empty()) {
    throw Usage("no input to convert into " + Quote(command.folder), "convert");
  }
  command.inputs = std::move(positional);
}

void FinishSample(SampleCommand& command, std::vector<std::string> positional) {
  if (positional.size() != 1) throw Usage("sample takes one output file", "sample");
  command.output = positional.front();
  CheckOutputName(command.output, "sample");
}

}  // namespace ovra::tool

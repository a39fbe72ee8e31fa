#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "Formats.h"
#include "Usage.h"

#ifndef OVRA_VERSION
#error "the build defines OVRA_VERSION, the project's version"
#endif
#ifndef OVRA_GLTF_LIBRARY_VERSION
#error "the build defines OVRA_GLTF_LIBRARY_VERSION, the glTF library's release"
#endif

namespace ovra::tool {
namespace {

const char* const kExitCodes =
    "Exit codes: 0 done; 1 a file could not be converted or written; 2 wrong usage;\n"
    "130 and 143 ended by SIGINT and SIGTERM (the unfinished output removed).";

const char* const kConvertForms =
    "  ovra-gltf convert [OPTIONS] IN OUT.glb|OUT.gltf\n"
    "  ovra-gltf convert [OPTIONS] -o OUTDIR IN...\n"
#if OVRA_WITH_CAD
    "IN is an STL, STEP (.step, .stp) or IGES (.iges, .igs) file; with -o also a folder,\n"
    "whose files of those kinds are converted. The output's extension picks the form:\n"
    ".gltf for JSON text, .glb for binary.";
#else
    "IN is an STL file (.stl); with -o also a folder, whose STL files are converted.\n"
    "The output's extension picks the form: .gltf for JSON text, .glb for binary.";
#endif

std::string Version() {
  return std::string("ovra-gltf ") + OVRA_VERSION + "\nmodule OVRAGLTFBase " + OVRA_VERSION +
         ", glTF library tinygltf " + OVRA_GLTF_LIBRARY_VERSION;
}

// Everything after the first "--" is a file, whatever it looks like. The
// parser is given the words before it only: releases of it differ in where
// they send the words after a "--" that follows a command's first file.
struct Split {
  std::vector<std::string> options;  // the program's name first, as the parser expects
  std::vector<std::string> files;
};

Split SplitAtDoubleDash(int argc, const char* const* argv) {
  Split split;
  split.options.assign(argv, argv + std::max(argc, 0));
  if (split.options.empty()) split.options.push_back("ovra-gltf");
  const auto dashes = std::find(split.options.begin() + 1, split.options.end(), std::string("--"));
  if (dashes != split.options.end()) {
    split.files.assign(dashes + 1, split.options.end());
    split.options.erase(dashes, split.options.end());
  }
  return split;
}

// The options that only formats this build leaves out take (STEP's and IGES's
// without CAD input): read still, and warned about as for any format that
// ignores them, but left out of the help, which offers those formats nowhere.
class HelpOfBuiltFormats : public CLI::Formatter {
public:
  HelpOfBuiltFormats() {
    std::set<std::string> taken;
    for (const InputFormat& format : InputFormats())
      (format.read ? taken : leftOut_).insert(format.options.begin(), format.options.end());
    for (const std::string& option : taken) leftOut_.erase(option);
  }

  std::string make_option(const CLI::Option* option, bool positional) const override {
    return leftOut_.count(option->get_name()) ? "" : CLI::Formatter::make_option(option, positional);
  }

private:
  std::set<std::string> leftOut_;
};

struct Parser {
  Parser()
      : app(std::string("Writes glTF 2.0 files through the OVRAGLTFBase module: a sample assembly, or ") +
                InputFormatNames() + "\nfiles converted.",
            "ovra-gltf") {
    // Options are --name and -n on every platform: an argument that starts
    // with a slash is a path, also where the parser would read /name as an
    // option (Windows); the commands take this over when they are added.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", Version(), "print the tool's and the glTF library's versions");
    app.footer(std::string("Run 'ovra-gltf COMMAND --help' for a command's options.\n") + kExitCodes);
    sample = app.add_subcommand("sample", "write the sample assembly (a plate, four bolts, a cover, a shaft)");
    sample->footer(kExitCodes);
    AddSampleOptions(*sample, line.sample, samplePositional);
    convert = app.add_subcommand("convert", std::string("convert ") + InputFormatNames() + " files into glTF files");
    convert->formatter(std::make_shared<HelpOfBuiltFormats>());
    convert->footer(std::string("Forms:\n") + kConvertForms + "\n" + kExitCodes);
    AddConvertOptions(*convert, line.convert, convertPositional);
    help = app.add_subcommand("help", "print this help, or a command's");
    help->add_option("command", helpTopic, "sample or convert")->check(CLI::IsMember({"sample", "convert"}));
    // An unknown command is left over for Finish to name; each command keeps
    // refusing unknown options itself, having taken the setting before this.
    app.allow_extras();
    // One command a run: a file named like a command stays a file.
    app.require_subcommand(0, 1);
  }

  // The command that a usage error concerns, for the hint.
  std::string CurrentCommand() const {
    for (const CLI::App* command : {sample, convert}) {
      if (command->count() > 0) return command->get_name();
    }
    return "";
  }

  CLI::App app;
  CommandLine line;
  std::vector<std::string> samplePositional, convertPositional;
  std::string helpTopic;
  std::vector<std::string> arguments;
  CLI::App* sample = nullptr;
  CLI::App* convert = nullptr;
  CLI::App* help = nullptr;
};

// The help of the whole tool, or of one command, as --help prints it: from a
// parser that has read nothing, so that no command it has seen takes over.
std::string HelpOf(const std::string& command) {
  const Parser fresh;
  return command.empty() ? fresh.app.help() : fresh.app.get_subcommand(command)->help("ovra-gltf");
}

void Finish(Parser& parser, std::vector<std::string> files) {
  CommandLine& line = parser.line;
  const std::vector<std::string> rest = parser.app.remaining();
  if (!rest.empty() && !parser.app.get_subcommands().empty()) {
    const std::string& word = rest.front();
    throw Usage(word.size() > 1 && word[0] == '-' ? "unknown option '" + word + "' (a command's options follow its name)"
                                                  : "unexpected argument '" + word + "' before the command");
  }
  if (parser.help->count() > 0) {
    // "help convert" reads as two commands; either way the second is the topic.
    if (!files.empty()) throw Usage("help takes the name of one command");
    line.text = HelpOf(parser.helpTopic.empty() ? parser.CurrentCommand() : parser.helpTopic);
  } else if (parser.sample->count() > 0) {
    std::vector<std::string>& positional = parser.samplePositional;
    positional.insert(positional.end(), files.begin(), files.end());
    FinishSample(line.sample, positional);
    line.command = CommandLine::Command::Sample;
  } else if (parser.convert->count() > 0) {
    std::vector<std::string>& positional = parser.convertPositional;
    positional.insert(positional.end(), files.begin(), files.end());
    FinishConvert(line.convert, *parser.convert, positional);
    line.convert.arguments = std::move(parser.arguments);
    line.command = CommandLine::Command::Convert;
  } else {
    if (!rest.empty()) throw Usage("unknown command '" + rest.front() + "' (the commands: sample, convert, help)");
    throw Usage("no command given (the commands: sample, convert, help)");
  }
}

// A word that a command does not take: an unknown option, or a file too many.
std::string Unexpected(const Parser& parser) {
  const std::string command = parser.CurrentCommand();
  const std::vector<std::string> rest =
      command.empty() ? parser.app.remaining() : parser.app.get_subcommand(command)->remaining();
  if (rest.empty()) return "unexpected arguments";
  const std::string& word = rest.front();
  return (word.size() > 1 && word[0] == '-' ? "unknown option '" : "unexpected argument '") + word + "'";
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  Parser parser;
  if (argc > 1) parser.arguments.assign(argv + 1, argv + argc);
  Split split = SplitAtDoubleDash(argc, argv);
  // The parser reads its words from the back.
  std::vector<std::string> words(split.options.rbegin(), split.options.rend() - 1);
  try {
    parser.app.parse(words);
  } catch (const CLI::CallForHelp&) {
    parser.line.text = parser.app.help();
    return parser.line;
  } catch (const CLI::CallForVersion& version) {
    parser.line.text = std::string(version.what()) + "\n";
    return parser.line;
  } catch (const CLI::ExtrasError&) {
    throw Usage(Unexpected(parser), parser.CurrentCommand());
  } catch (const CLI::ParseError& error) {
    throw Usage(error.what(), parser.CurrentCommand());
  }
  Finish(parser, std::move(split.files));
  return parser.line;
}

}  // namespace ovra::tool

// ovra-gltf: writes glTF files through the module, as the framework's host and
// a converter drive it.
#include <iostream>

#include "CommandLine.h"
#include "Commands.h"
#include "Failure.h"
#include "Unrecoverable.h"
#include "Usage.h"
#if OVRA_WITH_WORKERS
#include "WorkerMain.h"
#include "WorkerProtocol.h"
#endif

namespace {

using namespace ovra::tool;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Run(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.command) {
    case CommandLine::Command::Sample: return RunSample(line.sample);
    case CommandLine::Command::Convert: return RunConvert(line.convert);
    case CommandLine::Command::Text: break;
  }
  std::cout << line.text;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InstallTerminateHandler();
#if OVRA_WITH_WORKERS
  // The tool started by itself to convert one file: no command line to read.
  if (argc > 1 && std::string(argv[1]) == kWorkerCommand) return RunWorker(argc, argv);
#endif
  try {
    return Run(argc, argv);
  } catch (const Usage& usage) {
    const std::string command = usage.command.empty() ? "" : " " + usage.command;
    std::cerr << "ovra-gltf: " << usage.what() << "\n"
              << "Try 'ovra-gltf" << command << " --help' for more information.\n";
    return kUsage;
  } catch (const Failure& failure) {
    std::cerr << failure.Line() << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << "ovra-gltf: not enough memory\n";
  } catch (const std::exception& error) {
    std::cerr << "ovra-gltf: " << error.what() << "\n";
  }
  return kFailed;
}

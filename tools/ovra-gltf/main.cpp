// ovra-gltf: writes glTF files through the module, as the framework's host and
// a converter drive it.
#include <iostream>

#include "Commands.h"
#include "Failure.h"
#include "Usage.h"

namespace {

using namespace ovra::tool;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: ovra-gltf sample OUT.glb|OUT.gltf\n"
    "       ovra-gltf convert [OPTIONS] IN OUT.glb|OUT.gltf\n"
    "       ovra-gltf convert [OPTIONS] -o OUTDIR IN...\n"
    "The output's extension picks the form: .gltf for JSON text, .glb for binary.\n"
    "IN is an STL, STEP (.step, .stp) or IGES (.iges, .igs) file; with -o, files and\n"
    "folders of them, each written as OUTDIR/NAME.glb.\n"
    "Options:\n"
    "  --unit mm|cm|m|in  the STL input's unit (mm); STEP and IGES files state theirs;\n"
    "                     the scene is in metres\n"
    "  --up z|y           the input's up axis (z); the scene has Y up\n"
    "  --normals          keep every triangle's corners with its facet normal\n"
    "                     (by default positions are welded and normals left out)\n"
    "  --deflection F     CAD tessellation: chordal deviation as a fraction of each\n"
    "                     part's size (0.001)\n"
    "  --angle RAD        CAD tessellation: largest angle between facets (0.5)\n"
    "  -j N               convert N files at a time (with -o; default one per core)\n";

int Run(const std::vector<std::string>& args) {
  const std::string command = args.empty() ? "" : args.front();
  const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  if (command == "--help" || command == "-h") {
    std::cout << kUsageText;
    return 0;
  }
  if (command == "sample") return RunSample(rest);
  if (command == "convert") return RunConvert(rest);
  throw Usage(command.empty() ? "" : "unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Usage& usage) {
    if (*usage.what()) std::cerr << "ovra-gltf: " << usage.what() << "\n";
    std::cerr << kUsageText;
    return kUsage;
  } catch (const Failure& failure) {
    std::cerr << failure.Line() << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << "ovra-gltf: out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "ovra-gltf: " << error.what() << "\n";
  }
  return kFailed;
}

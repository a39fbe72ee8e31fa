// ovra-gltf: writes glTF files through the module, as the framework's host and
// a converter drive it.
//   ovra-gltf sample OUT.glb|OUT.gltf         a small mechanical assembly
//   ovra-gltf convert IN.stl OUT.glb|OUT.gltf  an ASCII or binary STL file
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Convert.h"
#include "Failure.h"
#include "Host.h"
#include "Interrupt.h"
#include "OVRAString.h"
#include "Progress.h"
#include "Sample.h"

namespace {

using namespace ovragltf;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: ovra-gltf sample OUT.glb|OUT.gltf\n"
    "       ovra-gltf convert IN.stl OUT.glb|OUT.gltf\n"
    "The output's extension picks the form: .gltf for JSON text, .glb for binary.\n";

// The module writes JSON for .gltf and GLB for anything else, but reads the
// header of .gltf and .glb files only; other names would fail after writing.
bool IsOutputName(const std::string& path) {
  const OVRAString extension(std::filesystem::path(path).extension().string().c_str(), "UTF8");
  return extension.equalsIgnoreCase(OVRAString(L".gltf")) || extension.equalsIgnoreCase(OVRAString(L".glb"));
}

void Report(const std::string& path, const std::vector<std::pair<std::string, std::string>>& header) {
  std::cout << "wrote " << path << " (" << std::filesystem::file_size(path) << " bytes)\n";
  for (const auto& [key, text] : header) std::cout << "  " << key << ": " << text << "\n";
}

// The input's file name without its extension, as valid UTF-8 for the node name.
std::string NodeName(const std::string& input) {
  std::string name = std::filesystem::path(input).stem().string();
  std::string checked;
  if (!OVRAString(name.c_str(), "UTF8").toUTF8(checked)) {
    for (char& c : name) c = (static_cast<unsigned char>(c) < 0x80) ? c : '_';
  }
  return name.empty() ? "stl" : name;
}

ovrastl::Mesh ReadStl(const std::string& input) {
  std::ifstream in(input, std::ios::binary);
  if (!in) throw Failure(input, "cannot open the file");
  Progress progress("ovra-gltf: reading " + input);
  ovrastl::Mesh mesh;
  ovrastl::Error error;
  if (!ovrastl::Read(in, mesh, error, std::ref(progress))) throw Failure(input, error.reason, error.place);
  return mesh;
}

int Sample(const std::string& output) {
  Module module;
  Report(output, module.Write(output, BuildSample));
  return 0;
}

int Convert(const std::string& input, const std::string& output) {
  ovrastl::Mesh mesh = ReadStl(input);
  const uint64_t triangles = mesh.triangles;
  const char* form = mesh.form == ovrastl::Form::Ascii ? "ASCII" : "binary";
  Module module;
  Progress progress("ovra-gltf: writing " + output);
  progress.Step("...");
  const auto header = module.Write(output, [&](std::shared_ptr<importData>& data) {
    return AddStlMesh(data, mesh, NodeName(input));
  });
  std::cout << "converted " << input << " (" << form << " STL, " << triangles << " triangles)\n";
  Report(output, header);
  return 0;
}

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const bool sample = command == "sample" && argc == 3;
  const bool convert = command == "convert" && argc == 4;
  if (command == "--help" || command == "-h") {
    std::cout << kUsageText;
    return 0;
  }
  if (!sample && !convert) {
    std::cerr << kUsageText;
    return kUsage;
  }
  const std::string output = argv[argc - 1];
  if (!IsOutputName(output)) throw Failure(output, "the output's name must end in .glb or .gltf");
  const ovra::tool::RemoveOnInterrupt removeOnInterrupt(output);
  return sample ? Sample(output) : Convert(argv[2], output);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const Failure& failure) {
    std::cerr << "ovra-gltf: " << failure.file << ": " << (failure.place.empty() ? "" : failure.place + ": ")
              << failure.what() << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << "ovra-gltf: out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "ovra-gltf: " << error.what() << "\n";
  }
  return kFailed;
}

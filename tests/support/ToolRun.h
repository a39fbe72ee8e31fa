// Running the tool as a user does and reading back what it wrote.
#pragma once
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "TestSupport.h"

namespace ovratest {

struct ToolRun {
  int exitCode;
  std::string out, err;
};

std::string Quoted(const std::string& text);

// Runs `tool` with the arguments (already quoted), its output captured in `dir`.
ToolRun RunTool(const std::string& tool, const TempDir& dir, const std::string& args);

// A written .glb or .gltf file read by the glTF library; a failed load fails the test.
tinygltf::Model LoadGltf(const std::string& path);

// The float values of an accessor (tightly packed or strided floats).
std::vector<float> AccessorFloats(const tinygltf::Model& model, int index);

// The integer values of an index accessor (unsigned byte, short or int).
std::vector<uint32_t> AccessorIndices(const tinygltf::Model& model, int index);

}  // namespace ovratest

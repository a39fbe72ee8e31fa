/*
 * Runs a command-line tool through the shell and decodes glTF files into plain vectors. RunTool
 * sends both output streams to files in the test's folder and returns their text with the exit
 * code. LoadGltf parses a file into a model, and the accessor functions then follow accessor,
 * buffer view and buffer to the raw bytes and copy the values out.
 */
#include "ToolRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

namespace ovratest {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

ToolRun RunTool(const std::string& tool, const TempDir& dir, const std::string& args) {
  const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
  // The arguments go in unquoted so that the shell splits them into words.
  const int status = std::system((Quoted(tool) + " " + args + " >" + Quoted(out) + " 2>" + Quoted(err)).c_str());
  const std::string stdoutText = ReadBytes(out), stderrText = ReadBytes(err);
  // Removing the captures leaves the folder without them for a test that lists it afterwards.
  std::remove(out.c_str());
  std::remove(err.c_str());
  // An exit code of -1 stands for a shell that didn't end normally or couldn't be started.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, stdoutText, stderrText};
}

tinygltf::Model LoadGltf(const std::string& path) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  // The size check keeps size() - 4 from wrapping around on short paths. The match is
  // case-sensitive, so other endings go to the text loader.
  const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
  const bool loaded = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                             : loader.LoadASCIIFromFile(&model, &error, &warning, path);
  EXPECT_TRUE(loaded) << error;
  return model;
}

namespace {

// The pointer leads into the model's own buffer, so it is valid only while the model lives
// unchanged. A bad view or buffer index throws from at().
const unsigned char* AccessorBytes(const tinygltf::Model& model, const tinygltf::Accessor& accessor) {
  const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
  return model.buffers.at(view.buffer).data.data() + view.byteOffset + accessor.byteOffset;
}

}  // namespace

std::vector<float> AccessorFloats(const tinygltf::Model& model, int index) {
  const tinygltf::Accessor& accessor = model.accessors.at(index);
  const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
  const size_t width = tinygltf::GetNumComponentsInType(accessor.type);
  // A byteStride of 0 means tightly packed: three-component floats then step 12 bytes, while
  // interleaved data gives its own step, such as 24.
  const size_t stride = view.byteStride ? view.byteStride : width * sizeof(float);
  const unsigned char* base = AccessorBytes(model, accessor);
  std::vector<float> values(accessor.count * width);
  for (size_t i = 0; i < accessor.count; ++i) std::memcpy(&values[i * width], base + i * stride, width * sizeof(float));
  return values;
}

std::vector<uint32_t> AccessorIndices(const tinygltf::Model& model, int index) {
  const tinygltf::Accessor& accessor = model.accessors.at(index);
  const size_t size = tinygltf::GetComponentSizeInBytes(accessor.componentType);
  const unsigned char* base = AccessorBytes(model, accessor);
  std::vector<uint32_t> values(accessor.count);
  for (size_t i = 0; i < accessor.count; ++i) {
    // Starting from zero clears the upper bytes when an index has only 1 or 2: bytes 0x34 0x12
    // become 0x1234.
    uint32_t value = 0;
    std::memcpy(&value, base + i * size, size);  // little-endian, as glTF
    values[i] = value;
  }
  return values;
}

}  // namespace ovratest

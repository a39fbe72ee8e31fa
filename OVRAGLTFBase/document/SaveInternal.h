// Helpers of DoSave: the replacing file, the size limits and the guarded
// image writer.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "OVRAGLTFModel.h"

namespace gltfsave {

// A file that replaces `target` only once all of it is written: the bytes go
// to a new file with a unique name in the target's folder, which Commit
// renames over the target. Until then an existing target is untouched; a
// file that was not committed is removed.
class ReplacingFile {
public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file with the permissions the umask gives a new file.
  bool Open(const std::string& target);
  std::ostream& Stream() { return m_stream; }
  // Flushes and closes the file and renames it over the target; false when a
  // write, the close or the rename failed.
  bool Commit();

private:
  std::string m_target;
  std::string m_temporary;
  std::ofstream m_stream;
};

// False when a buffer or an image is too large for the writer's 32-bit
// lengths, a GLB would certainly reach 2^32 bytes, or an integer accessor has
// a bound that the writer's int cannot hold.
bool FitsWriterLimits(const tinygltf::Model& model, bool binary);
// True when `size` bytes fit the 32-bit length fields of a GLB.
bool FitsGlbLength(uint64_t size);

// Whether the library's encoder for `extension` ("png", "jpg", "bmp") can
// take `image` safely.
bool IsEncodable(const tinygltf::Image& image, const std::string& extension);

}  // namespace gltfsave

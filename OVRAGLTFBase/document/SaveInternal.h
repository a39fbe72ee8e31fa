// Helpers of DoSave: the target and the file that replaces it, the checks made
// before anything is written, and the image guard.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DescriptorBuffer.h"
#include "OVRAGLTFModel.h"

namespace ovra::document {

// Where a save writes: the folder, open, and the name in it, with symbolic
// links followed once, before anything is written.
struct Target {
  Target() = default;
  ~Target();
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  // Follows the links that `path` names, each only as MayFollowInto allows;
  // false (with errno) when a folder cannot be opened or a link not followed.
  bool Locate(const std::string& path);

  int folder = -1;
  std::string name;
  bool exists = false;
  struct stat status {};  // of the entry, when it exists
};

// The file a save writes, through the one descriptor that created or opened
// it. A new target and a whole, singly linked regular file are replaced: the
// bytes go to a new file in the same folder (unnamed where the file system
// allows, else under a hidden name made from the target's), which takes the
// old file's mode, owner and group, is synced and only then takes the
// target's name. Until then the target is untouched, and a file that was not
// committed goes. A target that cannot be replaced that way (more links, not
// a regular file, a mount point, a folder the process may not write, an owner
// it may not give the new file) is written in place, as a plain write would.
class ReplacingFile {
public:
  ReplacingFile();
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False when the target cannot be written (a folder, a file the process may
  // not write, a missing folder), with errno telling which; nothing is then
  // changed.
  bool Open(const std::string& target);
  std::ostream& Stream() { return m_stream; }
  // Flushes, syncs and names the file; false when a write, the sync or the
  // naming failed, in which case a replaced target keeps its bytes.
  bool Commit();
  // 0, or the errno of the first write that failed (ENOSPC for a file that
  // took no byte).
  int WriteError() const;

private:
  enum class Kind { Unnamed, Named, InPlace };

  int CreateBeside(mode_t mode, const struct stat* original);
  int CreateNamed(mode_t mode);
  int TakeOver(const struct stat& original);
  void Discard();
  bool OpenInPlace();
  bool LinkUnnamed(const std::string& name);
  bool LinkHidden();
  bool Name();
  bool FinishInPlace();
  // Sets errno to `error`; false.
  static bool Fail(int error);

  Target m_target;
  Kind m_kind = Kind::Unnamed;
  int m_fd = -1;
  std::string m_temporary;  // the hidden name while it is held
  std::unique_ptr<DescriptorBuffer> m_buffer;
  std::ostream m_stream;
};

// False when a buffer is too large for the writer's 32-bit lengths or a GLB
// would certainly reach 2^32 bytes.
bool FitsWriterLimits(const tinygltf::Model& model, bool binary);
// False when an integer accessor has a bound that the writer's int cannot hold.
bool BoundsFitWriter(const tinygltf::Model& model);
// True when `size` bytes fit the 32-bit length fields of a GLB.
bool FitsGlbLength(uint64_t size);

// False when the model holds something the file could not carry faithfully:
// a number JSON has no text for (NaN, an infinity), extras or extensions
// nested deeper than kMaxValueDepth, or an image to be encoded that is too
// large for its encoder.
constexpr int kMaxValueDepth = 100;
bool FitsFile(const ovraglTF::Model& model);

// Whether the library's encoder for `extension` ("png", "jpg", "bmp") takes
// `image`: its pixel format, enough pixels for its size, and a size within
// the encoder's limits.
bool IsEncodable(const tinygltf::Image& image, const std::string& extension);
// Whether the encoder for `extension` would be handed `image` although its
// size is past the encoder's limits.
bool IsTooLargeToEncode(const tinygltf::Image& image, const std::string& extension);

}  // namespace ovra::document

// Helpers of DoSave: the file the platform writes (posix/, windows/), the checks made
// before anything is written, and the image guard.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "OVRAGLTFModel.h"
#if defined(_WIN32)
#include "windows/ReplacingFile.h"
#else
#include "posix/ReplacingFile.h"
#endif

namespace ovra::document {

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

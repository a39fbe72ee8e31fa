// What the glTF library's image encoders take: the pixel formats and the
// sizes each can encode.
#pragma once
#include <string>

#include "OVRAGLTFModel.h"

namespace ovra::writer {

// Whether the library's encoder for `extension` ("png", "jpg", "bmp") takes
// `image`: its pixel format, enough pixels for its size, and a size within
// the encoder's limits.
bool IsEncodable(const tinygltf::Image& image, const std::string& extension);
// Whether the encoder for `extension` would be handed `image` although its
// size is past the encoder's limits.
bool IsTooLargeToEncode(const tinygltf::Image& image, const std::string& extension);

}  // namespace ovra::writer

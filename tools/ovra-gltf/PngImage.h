// PNG bytes of an image's pixels, for a GLB to carry in a buffer view.
#pragma once
#include <vector>

#include "OVRAGLTFModel.h"

namespace ovra::tool {

// The image's 8-bit pixels (width x height x component bytes) as a PNG file;
// empty when the encoder fails.
std::vector<unsigned char> EncodePng(const ovraglTF::Image& image);

}  // namespace ovra::tool

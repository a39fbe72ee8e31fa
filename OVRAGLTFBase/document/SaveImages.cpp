#include <cstdint>

#include "SaveInternal.h"

namespace gltfsave {
namespace {

// Keeps every size the image encoders compute in plain int (rows with their
// filter bytes, the growing PNG stream) far from overflowing.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 28;

// The encoders read width x height x channels bytes without checking the list.
bool HasPixelsFor(const tinygltf::Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  if (image.component < 1 || image.component > 4) return false;
  if (image.bits != 8 && image.bits != 16 && image.bits != 32) return false;
  const uint64_t bytes = uint64_t(image.width) * uint64_t(image.height) *
                         uint64_t(image.component) * uint64_t(image.bits / 8);
  return bytes + uint64_t(image.height) <= kMaxPixelBytes && image.image.size() >= bytes;
}

}  // namespace

bool IsEncodable(const tinygltf::Image& image, const std::string& extension) {
  return (extension == "png" || extension == "jpg" || extension == "bmp") && HasPixelsFor(image);
}

}  // namespace gltfsave

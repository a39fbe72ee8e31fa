#include <cstdint>

#include "SaveInternal.h"

namespace gltfsave {
namespace {

// Keeps every size the image encoders compute in plain int (rows with their
// filter bytes, the growing PNG stream) far from overflowing.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 28;

bool IsEncoderExtension(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = fileName.substr(dot + 1);
  return extension == "png" || extension == "jpg" || extension == "bmp";
}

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

bool WriteImageIfEncodable(const std::string* basePath, const std::string* fileName,
                           const tinygltf::Image* image, bool embedImages, std::string* uri,
                           void* userData) {
  if (!IsEncoderExtension(*fileName) || !HasPixelsFor(*image)) return false;
  return tinygltf::WriteImageData(basePath, fileName, image, embedImages, uri, userData);
}

}  // namespace gltfsave

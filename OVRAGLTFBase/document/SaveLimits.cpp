#include <cstdint>

#include "SaveInternal.h"

namespace gltfsave {
namespace {

// The writer's base64 encoder takes a 32-bit length, and a GLB's header and
// chunk lengths are 32-bit.
constexpr uint64_t kLengthLimit = uint64_t(1) << 32;

uint64_t Padded(uint64_t size) { return (size + 3) / 4 * 4; }
uint64_t Base64Length(uint64_t size) { return (size + 2) / 3 * 4; }

// The bytes a GLB holds at least: header, JSON chunk header, the BIN chunk and
// the base64 text of every other buffer.
uint64_t GlbLowerBound(const tinygltf::Model& model) {
  uint64_t total = 20;
  for (size_t i = 0; i < model.buffers.size(); ++i) {
    const tinygltf::Buffer& buffer = model.buffers[i];
    if (i == 0 && buffer.uri.empty()) {
      if (!buffer.data.empty()) total += 8 + Padded(buffer.data.size());
    } else {
      total += Base64Length(buffer.data.size());
    }
  }
  return total;
}

}  // namespace

bool FitsGlbLength(uint64_t size) { return size < kLengthLimit; }

bool FitsSizeLimits(const tinygltf::Model& model, bool binary) {
  for (const tinygltf::Buffer& buffer : model.buffers)
    if (buffer.data.size() >= kLengthLimit) return false;
  for (const tinygltf::Image& image : model.images)
    if (image.image.size() >= kLengthLimit) return false;
  return !binary || FitsGlbLength(GlbLowerBound(model));
}

}  // namespace gltfsave

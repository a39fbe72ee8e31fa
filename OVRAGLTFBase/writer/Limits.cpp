#include <algorithm>
#include <cstdint>

#include "GlbContainer.h"
#include "Writer.h"

namespace ovra::writer {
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

// The writer converts the bounds of an accessor that is not of a floating-point
// type to int unchecked, which is undefined outside int's range (and for NaN).
bool BoundsFitInt(const tinygltf::Accessor& accessor) {
  if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
      accessor.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE)
    return true;
  const auto fits = [](double value) { return value > -2147483649.0 && value < 2147483648.0; };
  return std::all_of(accessor.minValues.begin(), accessor.minValues.end(), fits) &&
         std::all_of(accessor.maxValues.begin(), accessor.maxValues.end(), fits);
}

}  // namespace

bool FitsGlbLength(uint64_t size) { return size < kLengthLimit; }

bool BoundsFitWriter(const tinygltf::Model& model) {
  return std::all_of(model.accessors.begin(), model.accessors.end(), BoundsFitInt);
}

bool FitsWriterLimits(const tinygltf::Model& model, bool binary) {
  for (const tinygltf::Buffer& buffer : model.buffers)
    if (buffer.data.size() >= kLengthLimit) return false;
  return !binary || FitsGlbLength(GlbLowerBound(model));
}

}  // namespace ovra::writer

#include <algorithm>
#include <cstdint>

#include "Base64.h"
#include "GlbContainer.h"
#include "Writer.h"

namespace ovra::writer {
namespace {

// The bytes a GLB holds at least: the container with its BIN chunk, and in
// its JSON chunk the base64 text of every other buffer.
uint64_t GlbLowerBound(const tinygltf::Model& model) {
  uint64_t bin = 0;
  uint64_t text = 0;
  for (size_t i = 0; i < model.buffers.size(); ++i) {
    const tinygltf::Buffer& buffer = model.buffers[i];
    if (i == 0 && buffer.uri.empty()) bin = buffer.data.size();
    else text += Base64Length(buffer.data.size());
  }
  return GlbLength(0, bin) + text;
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

bool BoundsFitWriter(const tinygltf::Model& model) {
  return std::all_of(model.accessors.begin(), model.accessors.end(), BoundsFitInt);
}

// Only a GLB needs its lengths below 2^32. The JSON form could carry a larger
// buffer (its byteLength is a 64-bit number, its data URI goes out in pieces),
// but a buffer of 4 GiB or more stays refused in either form: callers are
// promised that limit.
bool FitsWriterLimits(const tinygltf::Model& model, bool binary) {
  for (const tinygltf::Buffer& buffer : model.buffers)
    if (buffer.data.size() >= kGlbLengthLimit) return false;
  return !binary || FitsGlbLength(GlbLowerBound(model));
}

}  // namespace ovra::writer

/*
 * Copies accessor elements out of a model's buffers into tightly packed vectors. Both readers go
 * through Locate, which follows accessor, view and buffer, checks each step and yields a start and
 * a stride for the copy loop. The output is cleared first and sized only once all checks have
 * passed, so a refused accessor leaves it empty.
 */
#include "AccessorData.h"

#include <cstring>

namespace ovra::web {
namespace {

// The bytes of element i lie at `first + i * stride`, `size` long.
struct Layout {
  const unsigned char* first = nullptr;
  size_t stride = 0;
};

// Refuses every accessor whose elements would reach past its view or the
// view past its buffer, so that reading never leaves the bytes there are.
bool Locate(const ovraglTF::Model& model, int index, size_t size, Layout& layout) {
  if (index < 0 || size_t(index) >= model.accessors.size()) return false;
  const ovraglTF::Accessor& accessor = model.accessors[index];
  if (accessor.bufferView < 0 || size_t(accessor.bufferView) >= model.bufferViews.size()) return false;
  const ovraglTF::BufferView& view = model.bufferViews[accessor.bufferView];
  if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) return false;
  const std::vector<unsigned char>& bytes = model.buffers[view.buffer].data;
  // A stride of 0 means the elements follow one another without gaps.
  const size_t stride = view.byteStride ? view.byteStride : size;
  // Subtracting instead of adding offset and length avoids overflow, and the first test keeps the
  // subtraction from wrapping.
  if (view.byteOffset > bytes.size() || view.byteLength > bytes.size() - view.byteOffset) return false;
  // With no elements nothing is read through the pointer, so the accessor's offset and stride need
  // no check.
  if (accessor.count == 0) {
    layout = {bytes.data(), stride};
    return true;
  }
  if (stride < size || accessor.byteOffset > view.byteLength) return false;
  const size_t room = view.byteLength - accessor.byteOffset;
  // The last element needs its own size, not a whole stride: with 60 bytes of room, size 12 and
  // stride 24, (60 - 12) / 24 = 2, so three elements fit, the last at bytes 48 to 59.
  if (room < size || (accessor.count - 1) > (room - size) / stride) return false;
  layout = {bytes.data() + view.byteOffset + accessor.byteOffset, stride};
  return true;
}

// Copies through memcpy because an element may lie at an address not aligned for T; the unsigned
// types used keep their values when widened.
template <typename T>
void Widen(const Layout& layout, size_t count, std::vector<uint32_t>& out) {
  out.resize(count);
  for (size_t i = 0; i < count; ++i) {
    T value;
    std::memcpy(&value, layout.first + i * layout.stride, sizeof value);
    out[i] = value;
  }
}

}  // namespace

bool ReadVec3(const ovraglTF::Model& model, int accessor, std::vector<float>& out) {
  out.clear();
  Layout layout;
  // Also proves the accessor index valid, which the lookup below relies on.
  if (!Locate(model, accessor, 3 * sizeof(float), layout)) return false;
  const ovraglTF::Accessor& record = model.accessors[accessor];
  if (record.type != TINYGLTF_TYPE_VEC3 || record.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) return false;
  out.resize(3 * record.count);
  for (size_t i = 0; i < record.count; ++i) std::memcpy(&out[3 * i], layout.first + i * layout.stride, 3 * sizeof(float));
  return true;
}

bool ReadIndices(const ovraglTF::Model& model, int accessor, std::vector<uint32_t>& out) {
  out.clear();
  // Checked here as well as in Locate, since the component type has to be looked up before the
  // element size is known.
  if (accessor < 0 || size_t(accessor) >= model.accessors.size()) return false;
  const ovraglTF::Accessor& record = model.accessors[accessor];
  if (record.type != TINYGLTF_TYPE_SCALAR) return false;
  Layout layout;
  switch (record.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      if (!Locate(model, accessor, 1, layout)) return false;
      Widen<uint8_t>(layout, record.count, out);
      return true;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      if (!Locate(model, accessor, 2, layout)) return false;
      Widen<uint16_t>(layout, record.count, out);
      return true;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      if (!Locate(model, accessor, 4, layout)) return false;
      Widen<uint32_t>(layout, record.count, out);
      return true;
    default:
      return false;
  }
}

}  // namespace ovra::web

#include "DracoEncoding.h"

#include <algorithm>
#include <limits>

#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>

#include "BufferArrays.h"
#include "Welding.h"

namespace ovra::web {
namespace {

// The speeds (0 smallest, 10 fastest) that other Draco writers default to.
constexpr int kEncodingSpeed = 5;
constexpr int kDecodingSpeed = 5;

int AddVec3(draco::Mesh& mesh, draco::GeometryAttribute::Type type, const std::vector<float>& values) {
  const uint32_t count = static_cast<uint32_t>(values.size() / 3);
  draco::GeometryAttribute attribute;
  attribute.Init(type, nullptr, 3, draco::DT_FLOAT32, false, 3 * sizeof(float), 0);
  const int id = mesh.AddAttribute(attribute, true, count);
  draco::PointAttribute* added = mesh.attribute(id);
  for (uint32_t i = 0; i < count; ++i) added->SetAttributeValue(draco::AttributeValueIndex(i), &values[3 * i]);
  return id;
}

bool Consistent(const Triangles& triangles) {
  const size_t vertices = triangles.positions.size() / 3;
  if (vertices == 0 || triangles.positions.size() % 3 || triangles.indices.size() % 3 ||
      triangles.indices.empty() || vertices > std::numeric_limits<uint32_t>::max())
    return false;
  if (!triangles.normals.empty() && triangles.normals.size() != triangles.positions.size()) return false;
  return std::all_of(triangles.indices.begin(), triangles.indices.end(), [&](uint32_t i) { return i < vertices; });
}

// What a reader will see: the counts and the exact bounds of the decoded
// positions, which quantization has moved off the originals.
bool Decoded(DracoMesh& out) {
  draco::DecoderBuffer buffer;
  buffer.Init(reinterpret_cast<const char*>(out.bytes.data()), out.bytes.size());
  draco::Decoder decoder;
  auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
  if (!decoded.ok()) return false;
  const std::unique_ptr<draco::Mesh> mesh = std::move(decoded).value();
  const draco::PointAttribute* position = mesh->GetAttributeByUniqueId(out.positionId);
  if (!position) return false;
  out.points = mesh->num_points();
  out.faces = mesh->num_faces();
  std::vector<float> xyz(size_t(out.points) * 3);
  for (uint32_t p = 0; p < out.points; ++p) {
    if (!position->ConvertValue<float, 3>(position->mapped_index(draco::PointIndex(p)), &xyz[size_t(p) * 3]))
      return false;
  }
  tool::PositionBounds(xyz.data(), out.points, 3, out.min, out.max);
  return out.points > 0 && out.faces > 0;
}

}  // namespace

bool EncodeDraco(const Triangles& triangles, const Volume& volume, int positionBits, int normalBits, DracoMesh& out) {
  out = DracoMesh();
  if (!Consistent(triangles)) return false;
  draco::Mesh mesh;
  mesh.set_num_points(static_cast<uint32_t>(triangles.positions.size() / 3));
  const int position = AddVec3(mesh, draco::GeometryAttribute::POSITION, triangles.positions);
  const int normal = triangles.normals.empty() ? -1 : AddVec3(mesh, draco::GeometryAttribute::NORMAL, triangles.normals);
  mesh.SetNumFaces(triangles.indices.size() / 3);
  for (size_t t = 0; t < triangles.indices.size() / 3; ++t) {
    const uint32_t* corner = &triangles.indices[3 * t];
    mesh.SetFace(draco::FaceIndex(static_cast<uint32_t>(t)),
                 {draco::PointIndex(corner[0]), draco::PointIndex(corner[1]), draco::PointIndex(corner[2])});
  }
  // Positions shared by corners of different normals (a CAD face's edges)
  // stored once, and points of equal values merged: what lets Draco code
  // the connectivity across such seams. A welded mesh has none to merge,
  // and Draco's search would cost it as much as the encoding.
  if (RepeatsPositions(triangles.positions)) {
    if (!mesh.DeduplicateAttributeValues()) return false;
    mesh.DeduplicatePointIds();
  }
  draco::Encoder encoder;
  const float origin[3] = {float(volume.origin[0]), float(volume.origin[1]), float(volume.origin[2])};
  // A little room above, so that rounding the volume to float keeps the
  // largest position inside the grid rather than one step past it.
  const float range = float(volume.side * (1 + 1e-5));
  encoder.SetAttributeExplicitQuantization(draco::GeometryAttribute::POSITION, positionBits, 3, origin, range);
  encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, normalBits);
  encoder.SetSpeedOptions(kEncodingSpeed, kDecodingSpeed);
  draco::EncoderBuffer buffer;
  if (!encoder.EncodeMeshToBuffer(mesh, &buffer).ok()) return false;
  out.bytes.assign(buffer.data(), buffer.data() + buffer.size());
  out.positionId = mesh.attribute(position)->unique_id();
  if (normal >= 0) out.normalId = mesh.attribute(normal)->unique_id();
  return Decoded(out);
}

}  // namespace ovra::web

// Triangles compressed by the Draco library, as KHR_draco_mesh_compression
// stores them.
#pragma once
#include <cstdint>
#include <vector>

#include "Volume.h"

namespace ovra::web {

struct Triangles {
  std::vector<float> positions;  // three a vertex
  std::vector<float> normals;    // three a vertex, or none
  std::vector<uint32_t> indices; // three a triangle
};

// The compressed bytes and what a decoder makes of them: the accessors of
// the primitive describe the decoded data, not the data that went in.
struct DracoMesh {
  std::vector<unsigned char> bytes;
  uint32_t points = 0;
  uint32_t faces = 0;
  std::vector<double> min, max;  // of the decoded positions
  uint32_t positionId = 0;       // the attributes' ids in the bytes
  uint32_t normalId = 0;
};

// Encodes with positions quantized to `positionBits` over `volume` (every
// primitive of a mesh on one grid, so that shared boundaries stay closed)
// and normals to `normalBits`. False when the input is inconsistent (an
// index past the vertices, normals of another count) or Draco refuses it.
bool EncodeDraco(const Triangles& triangles, const Volume& volume, int positionBits, int normalBits, DracoMesh& out);

}  // namespace ovra::web

// Which meshes share vertex data, and the one cube each such group is
// quantized in.
#pragma once
#include <vector>

#include "OVRAGLTFModel.h"
#include "Volume.h"
#include "WebOptions.h"

namespace ovra::web {

struct MeshVolumes {
  std::vector<int> groupOf;     // by mesh: its group
  std::vector<Volume> volumes;  // by group: the cube around all its positions
  // By group: positions are stored in the cube's frame, whose transform the
  // nodes that show the meshes carry.
  std::vector<bool> framed;
};

// A primitive of float positions and perhaps normals, nothing else: the
// kind whose vertex data the web forms rewrite; others are copied.
bool Rewritable(const ovraglTF::Model& model, const tinygltf::Primitive& primitive);

// Meshes whose primitives use one position accessor form one group, since
// that data is written once and must be read the same way by all of them.
// A group is framed when quantizing, and with Draco when one of its meshes
// has a primitive Draco does not take (lines), which is quantized instead.
// A group with a primitive that is not rewritable is never framed.
MeshVolumes PlanVolumes(const ovraglTF::Model& model, const WebOptions& options);

}  // namespace ovra::web

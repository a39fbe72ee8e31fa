// A converted model rewritten for the web: its meshes compressed with Draco
// or quantized, everything else carried over, all through the utilities.
#pragma once
#include <memory>

#include "OVRAGLTFImportData.h"
#include "WebOptions.h"

namespace ovra::web {

// Builds the model of `source` (whose scene's root is `root`) into `target`,
// which has its scene and nothing else yet, and returns the root's index
// there. The source model's records are moved out; only its node tree as
// seen from the scene is carried over.
//
// Each distinct primitive (its accessors, not its mesh) is written once, so
// shared meshes stay shared. With Draco, triangle primitives become
// KHR_draco_mesh_compression data in a view of the one buffer, their
// accessors keeping count, type and the decoded positions' bounds but no
// view. With quantization, positions become normalised 16-bit integers
// within one cube for all meshes that share data, whose dequantizing
// transform goes into the node's matrix (or into a node of its own below
// it), and normals normalised bytes: KHR_mesh_quantization. With Draco, a
// mesh that has lines too is quantized in the same way, its triangles
// compressed within the same cube. Primitives that neither applies to are
// copied as they are.
int BuildWebModel(std::shared_ptr<importData>& source, int root, std::shared_ptr<importData>& target,
                  const WebOptions& options);

}  // namespace ovra::web

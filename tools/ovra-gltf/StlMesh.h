// STL triangles into the model: one root node named after the input file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "OVRAGLTFImportData.h"
#include "StlReader.h"

namespace ovra::tool {

struct StlMeshStats {
  uint64_t positions = 0;  // vertices written
  uint64_t turned = 0;     // triangles turned round to match their normal
};

// Adds the mesh under a new root node named `name` and returns that node. A
// file of one solid gives the root its mesh; several give the root one child
// each, named after its solid. By default identical positions are welded into
// an indexed mesh without normals; `normals` keeps three vertices a triangle
// with the facet normal, moving the reader's buffer into the model uncopied.
// A solid without triangles gives a node without a mesh.
int AddStlMesh(std::shared_ptr<importData>& data, stl::Mesh& stl, const std::string& name, bool normals,
               StlMeshStats& stats);

}  // namespace ovra::tool

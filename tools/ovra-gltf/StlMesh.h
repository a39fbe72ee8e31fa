// STL triangles into the model: one root node named after the input file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "OVRAGLTFImportData.h"
#include "StlReader.h"

namespace ovra::tool {

// Past this many solids, a node each would make the model's records outgrow
// the triangles they describe (a file of one-facet solids): runs of
// kSolidsPerStlNode solids in file order become one node each instead.
constexpr size_t kMaxSolidNodes = 10000;
constexpr size_t kSolidsPerStlNode = 1000;

struct StlMeshStats {
  uint64_t positions = 0;  // vertices written
  uint64_t turned = 0;     // triangles turned round to match their normal
  uint64_t nodes = 0;      // nodes below the root that carry the solids; 0 for a single solid
  bool merged = false;     // solids merged kSolidsPerStlNode a node
};

// Adds the mesh under a new root node named `name` and returns that node. A
// file of one solid gives the root its mesh; several give the root one child
// each, named after its solid (past kMaxSolidNodes solids, one child named
// NAME-FIRST-LAST per kSolidsPerStlNode). Every primitive's positions share
// one view of the file's one buffer, and its indices another. By default identical positions are welded into
// an indexed mesh without normals; `normals` keeps three vertices a triangle
// with the facet normal, moving the reader's buffer into the model uncopied.
// A solid without triangles gives a node without a mesh.
int AddStlMesh(std::shared_ptr<importData>& data, stl::Mesh& stl, const std::string& name, bool normals,
               StlMeshStats& stats);

}  // namespace ovra::tool

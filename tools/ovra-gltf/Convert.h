// STL triangles into the model: one node named after the input file.
#pragma once
#include <memory>
#include <string>

#include "OVRAGLTFImportData.h"
#include "StlReader.h"

namespace ovra::tool {

// Moves the mesh's vertices into the model as one interleaved buffer (no copy)
// and returns the node. A file without triangles gives a node without a mesh.
int AddStlMesh(std::shared_ptr<importData>& data, ovra::stl::Mesh& stl, const std::string& name);

}  // namespace ovra::tool

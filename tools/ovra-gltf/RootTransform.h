// The file's unit and up axis as the root node's matrix: the vertex data stays
// exactly as read, and the scene comes out in metres with Y up.
#pragma once
#include <array>
#include <memory>

#include "OVRAGLTFImportData.h"
#include "Options.h"

namespace ovra::tool {

// Scales by `metresPerUnit` and, for Z up, turns Z onto Y (a quarter turn
// about X, so that Y goes to -Z); column-major, as glTF stores it.
std::array<float, 16> RootMatrix(double metresPerUnit, UpAxis up);

// Gives `node` that matrix through the utilities; the identity (metres, Y up)
// leaves the node without one.
void SetRootTransform(std::shared_ptr<importData>& data, int node, double metresPerUnit, UpAxis up);

}  // namespace ovra::tool

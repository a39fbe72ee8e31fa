// Open CASCADE placements as glTF matrices.
#pragma once
#include <array>

#include <gp_Trsf.hxx>

namespace ovra::cad {

using Matrix = std::array<float, 16>;

// The transformation in glTF's column-major order.
Matrix ToMatrix(const gp_Trsf& trsf);

// Exactly the identity, which a node need not state.
bool IsIdentity(const gp_Trsf& trsf);

// The root's transformation: the file's length unit to metres and, for Z-up
// input, Z up to glTF's Y up, applied after `placement`.
gp_Trsf RootTransformation(double metresPerUnit, bool zUp, const gp_Trsf& placement);

}  // namespace ovra::cad

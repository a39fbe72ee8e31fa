// Open CASCADE placements as glTF matrices.
#pragma once
#include <array>

#include <gp_Trsf.hxx>

namespace ovra::cad {

using Matrix = std::array<float, 16>;

// The transformation in glTF's column-major order. Throws NotFinite.
Matrix ToMatrix(const gp_Trsf& trsf);

// Exactly the identity, which a node need not state.
bool IsIdentity(const gp_Trsf& trsf);

}  // namespace ovra::cad

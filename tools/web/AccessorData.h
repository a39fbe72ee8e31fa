// The values behind an accessor of the model, read back from its buffer.
#pragma once
#include <cstdint>
#include <vector>

#include "OVRAGLTFModel.h"

namespace ovra::web {

// Three floats a vertex from a float VEC3 accessor. False (and `out` empty)
// when the accessor is of another kind or its data lies outside its buffer.
bool ReadVec3(const ovraglTF::Model& model, int accessor, std::vector<float>& out);

// The indices of an unsigned SCALAR accessor, widened. False as above.
bool ReadIndices(const ovraglTF::Model& model, int accessor, std::vector<uint32_t>& out);

}  // namespace ovra::web

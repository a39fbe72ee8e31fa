// The embedded sample: a small mechanical assembly built through the module's utilities.
#pragma once
#include <memory>

#include "OVRAGLTFImportData.h"

namespace ovra::tool {

// Fills the model: a textured base plate, four bolts cloned from one, a
// semi-transparent cover, a shaft, and an empty datum node that receives the
// default camera. Part numbers are node extras. Returns the root node. For a
// GLB (`glb`) the texture is stored as PNG bytes in the buffer.
int BuildSample(std::shared_ptr<importData>& data, bool glb);

}  // namespace ovra::tool

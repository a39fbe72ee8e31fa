// Serialising the module's model with the glTF library's own serialisers.
#pragma once
#include <ostream>

#include "OVRAGLTFModel.h"

namespace gltfsave {

// Writes `model` as the library's WriteGltfSceneToStream writes an equal
// library model with every buffer and image embedded: the same bytes, in the
// JSON or the GLB form. Nodes and meshes are read where they are, so a save
// moves and copies no record; their `material` fields are not written.
// `writeImage` encodes each image. False when the stream refused a write.
bool WriteScene(const ovraglTF::Model& model, std::ostream& stream, bool prettyPrint, bool writeBinary,
                tinygltf::WriteImageDataFunction writeImage);

}  // namespace gltfsave

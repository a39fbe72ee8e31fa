// Writing the module's model as the glTF library's scene writer writes it.
#pragma once
#include <ostream>

#include "OVRAGLTFModel.h"

namespace ovra::document {

// Writes `model` as the library's WriteGltfSceneToStream writes an equal
// library model with every buffer and image embedded: the same bytes, in the
// JSON or the GLB form. Payloads (buffer data, encoded images, the node and
// mesh lists) go straight from the model into the stream, never held as
// text, so a save moves and copies no record; their `material` fields are not
// written. An image is encoded only when IsEncodable lets it through;
// otherwise it keeps its uri. False when the stream refused a write or a GLB
// would reach the 32-bit lengths of its container.
bool WriteScene(const ovraglTF::Model& model, std::ostream& stream, bool prettyPrint, bool writeBinary);

}  // namespace ovra::document

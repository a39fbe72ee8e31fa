// The writer: the module's model as a glTF file's bytes, streamed into any
// std::ostream, and the checks that tell beforehand what it cannot write.
#pragma once
#include <ostream>
#include <streambuf>

#include "OVRAGLTFModel.h"

namespace ovra::writer {

// False when a buffer is too large for the writer's 32-bit lengths or a GLB
// would certainly reach 2^32 bytes.
bool FitsWriterLimits(const tinygltf::Model& model, bool binary);
// False when an integer accessor has a bound that the writer's int cannot hold.
bool BoundsFitWriter(const tinygltf::Model& model);
// False when the model holds something the file could not carry faithfully:
// a number JSON has no text for (NaN, an infinity), extras or extensions
// nested deeper than 100 levels, or an image to be encoded that is too large
// for its encoder.
bool FitsFile(const ovraglTF::Model& model);

// Writes `model` as the library's WriteGltfSceneToStream writes an equal
// library model with every buffer and image embedded: the same bytes, in the
// JSON or the GLB form. Payloads (buffer data, encoded images, the node and
// mesh lists) go straight from the model into the stream, never held as
// text, so a save moves and copies no record; their `material` fields are not
// written. An image is encoded only when its encoder takes it (ImageEncoders.h);
// otherwise it keeps its uri. False when the stream refused a write or a GLB
// would reach the 32-bit lengths of its container.
bool WriteScene(const ovraglTF::Model& model, std::ostream& stream, bool prettyPrint, bool writeBinary);

// Whether text files of this platform end their lines with CR LF: the JSON
// form is text, written with them; a GLB is bytes.
#if defined(_WIN32)
constexpr bool kCrLfLineEnds = true;
#else
constexpr bool kCrLfLineEnds = false;
#endif

// Passes what it is given on to `target`, each LF as CR LF: what a text-mode
// stream does on a platform whose lines end so. It holds nothing itself, so
// there is nothing to flush, and a write the target refuses fails here too.
// Does not own the target.
class CrLfBuffer : public std::streambuf {
public:
  explicit CrLfBuffer(std::streambuf* target) : m_target(target) {}

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override { return m_target->pubsync(); }

private:
  std::streambuf* m_target;
};

}  // namespace ovra::writer

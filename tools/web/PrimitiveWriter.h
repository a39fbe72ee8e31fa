// One source primitive written into the target model: compressed, quantized
// or copied, each distinct primitive once.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BufferWriter.h"
#include "OVRAGLTFImportData.h"
#include "Volume.h"
#include "WebOptions.h"

namespace ovra::web {

class PrimitiveWriter {
public:
  PrimitiveWriter(const ovraglTF::Model& source, std::shared_ptr<importData>& target, const WebOptions& options)
      : m_source(source), m_target(target), m_options(options), m_buffer(target) {}

  // The primitive as the target stores it. `framed` stores positions in the
  // frame of `volume`, which the caller's nodes then carry.
  tinygltf::Primitive Write(const tinygltf::Primitive& primitive, const Volume& volume, bool framed);
  // A source view's bytes in the target's buffer, copied once; -1 for none.
  int CopyView(int view);
  // Adds the target's buffer, once the last primitive is written.
  void Finish() { m_buffer.Finish(); }

  bool usedDraco = false;
  bool usedQuantization = false;

private:
  bool Draco(const tinygltf::Primitive& primitive, const Volume& volume, bool framed, tinygltf::Primitive& out);
  bool Quantized(const tinygltf::Primitive& primitive, const Volume& volume, tinygltf::Primitive& out);
  void Copied(const tinygltf::Primitive& primitive, tinygltf::Primitive& out);
  int CopyAccessor(int accessor);

  const ovraglTF::Model& m_source;
  std::shared_ptr<importData>& m_target;
  const WebOptions& m_options;
  tool::BufferWriter m_buffer;
  std::map<int, int> m_views;
  std::map<int, int> m_accessors;
  std::map<std::string, tinygltf::Primitive> m_written;
};

}  // namespace ovra::web

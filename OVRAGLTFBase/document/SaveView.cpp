/*
 * Moves the tinygltf part of every node and mesh into the lists of the model's tinygltf base while
 * the view lives, and back on destruction. The model must outlive the view, and its own node and
 * mesh lists must keep their order meanwhile, because parts return by index.
 */
#include "SaveInternal.h"

#include <utility>

namespace gltfsave {
namespace {

template <class Part>
std::vector<Part> Reserved(size_t size) {
  std::vector<Part> parts;
  parts.reserve(size);
  return parts;
}

template <class Record, class Part>
void Lend(std::vector<Record>& records, std::vector<Part>& parts) noexcept {
  // Only the base part moves; the capacity reserved beforehand keeps push_back from allocating.
  for (Record& record : records) parts.push_back(std::move(static_cast<Part&>(record)));
}

template <class Record, class Part>
void TakeBack(std::vector<Part>& parts, std::vector<Record>& records) noexcept {
  for (size_t i = 0; i < parts.size(); ++i) static_cast<Part&>(records[i]) = std::move(parts[i]);
}

}  // namespace

SaveView::SaveView(ovraglTF::Model& model) : m_model(model) {
  // Both allocations come before the first move, so a failing one leaves the
  // model untouched; the rest cannot throw.
  auto nodes = Reserved<tinygltf::Node>(model.nodes.size());
  auto meshes = Reserved<tinygltf::Mesh>(model.meshes.size());
  Lend(model.nodes, nodes);
  Lend(model.meshes, meshes);
  tinygltf::Model& base = model;
  m_asideNodes = std::exchange(base.nodes, std::move(nodes));
  m_asideMeshes = std::exchange(base.meshes, std::move(meshes));
}

SaveView::~SaveView() {
  tinygltf::Model& base = m_model;
  // The lent parts go back first, since the assignments below overwrite the lists that hold them.
  TakeBack(base.nodes, m_model.nodes);
  TakeBack(base.meshes, m_model.meshes);
  base.nodes = std::move(m_asideNodes);
  base.meshes = std::move(m_asideMeshes);
}

}  // namespace gltfsave

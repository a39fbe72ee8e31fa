/*
 * Rebuilds a glTF model in a target whose geometry may be compressed or quantized. Builder copies
 * the plain records first, then the meshes, both in source order so that indices pointing at them
 * stay valid. Nodes are renumbered as they are walked, and those showing a framed mesh receive the
 * transform that undoes the frame. The buffer is finished last, and the extensions really used are
 * then declared. The source is consumed on the way.
 */
#include "WebModel.h"

#include <algorithm>
#include <array>

#include "MeshVolumes.h"
#include "OVRAGLTFUtilities.h"
#include "PrimitiveWriter.h"

namespace ovra::web {
namespace {

using U = OVRAGLTFUtilities;

// Matrices are column by column, so element (row, column) is at column * 4 + row. An empty `a`, a
// node without a matrix, counts as the identity.
std::array<double, 16> Product(const std::vector<double>& a, const std::array<double, 16>& b) {
  std::array<double, 16> left = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (a.size() == 16) std::copy(a.begin(), a.end(), left.begin());
  std::array<double, 16> product{};
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) product[column * 4 + row] += left[k * 4 + row] * b[column * 4 + k];
  return product;
}

void SetMatrix(std::shared_ptr<importData>& data, int node, const std::array<double, 16>& matrix) {
  std::array<float, 16> values;
  std::transform(matrix.begin(), matrix.end(), values.begin(), [](double v) { return static_cast<float>(v); });
  U::Add(data, values.data(), node);
}

// Written into the model itself: the utilities add records, and the lists of
// extensions are none.
void Require(ovraglTF::Model& model, const std::string& extension) {
  // Listed as required too, because a reader without the extension cannot make sense of the
  // geometry. Looking first keeps each name single.
  for (auto* list : {&model.extensionsUsed, &model.extensionsRequired})
    if (std::find(list->begin(), list->end(), extension) == list->end()) list->push_back(extension);
}

class Builder {
public:
  Builder(ovraglTF::Model& source, std::shared_ptr<importData>& target, const WebOptions& options)
      : m_source(source), m_target(target), m_plan(PlanVolumes(source, options)), m_primitives(source, target, options) {}

  int Build(int root);

private:
  void Records();
  void Meshes();
  int Nodes(int root);
  int AddNode(int source, int parent);

  ovraglTF::Model& m_source;
  std::shared_ptr<importData>& m_target;
  MeshVolumes m_plan;
  PrimitiveWriter m_primitives;
};

// Returns the target's index of `root`, or -1 when the walk did not add it. The flags are settled
// only once Meshes has run.
int Builder::Build(int root) {
  Records();
  Meshes();
  const int built = Nodes(root);
  m_primitives.Finish();
  if (m_primitives.usedDraco) Require(*m_target->model, "KHR_draco_mesh_compression");
  if (m_primitives.usedQuantization) Require(*m_target->model, "KHR_mesh_quantization");
  return built;
}

// Everything but geometry and nodes keeps its index: same order, same count.
void Builder::Records() {
  for (auto& material : m_source.materials) U::Add(m_target, material, -1);
  for (auto& camera : m_source.cameras) U::Add(m_target, camera, -1);
  for (auto& sampler : m_source.samplers) U::Add(m_target, sampler);
  for (auto& image : m_source.images) {
    // An image stored in the buffer needs its view's new number; one without a view keeps -1.
    image.bufferView = m_primitives.CopyView(image.bufferView);
    U::Add(m_target, image);
  }
  for (auto& texture : m_source.textures) U::Add(m_target, texture);
}

// Adds one target mesh per source mesh, in order, which is why AddNode can keep a node's mesh
// index unchanged.
void Builder::Meshes() {
  for (size_t m = 0; m < m_source.meshes.size(); ++m) {
    ovraglTF::Mesh& source = m_source.meshes[m];
    const int group = m_plan.groupOf[m];
    ovraglTF::Mesh mesh;
    mesh.name = std::move(source.name);
    mesh.weights = std::move(source.weights);
    mesh.extras = std::move(source.extras);
    mesh.extensions = std::move(source.extensions);
    mesh.material = source.material;
    for (const auto& primitive : source.primitives)
      mesh.primitives.push_back(m_primitives.Write(primitive, m_plan.volumes[group], m_plan.framed[group]));
    U::Add(m_target, mesh, -1);
  }
}

// Depth first in the source's order, so that each parent is there before
// its children; a node met twice is not followed again.
int Builder::Nodes(int root) {
  // Starts from the first scene's nodes, with `root` added when that scene does not list it.
  std::vector<int> roots = m_source.scenes.empty() ? std::vector<int>() : m_source.scenes.front().nodes;
  if (root >= 0 && std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  std::vector<bool> seen(m_source.nodes.size(), false);
  std::vector<std::pair<int, int>> pending;  // source node, parent in the target
  // Pushed in reverse because the stack pops from its end: roots 4 and 7 go in as 7, 4 and are
  // visited as 4, 7.
  for (auto r = roots.rbegin(); r != roots.rend(); ++r) pending.emplace_back(*r, -1);
  int built = -1;
  while (!pending.empty()) {
    const auto [source, parent] = pending.back();
    pending.pop_back();
    if (source < 0 || size_t(source) >= seen.size() || seen[source]) continue;
    seen[source] = true;
    // Copied before AddNode, which moves the node out of the source.
    const std::vector<int> children = m_source.nodes[source].children;
    const int index = AddNode(source, parent);
    if (source == root) built = index;
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.emplace_back(*child, index);
  }
  return built;
}

// A framed mesh's node takes the frame's transform into its matrix when
// nothing else hangs below it; otherwise the mesh moves to a child of its own.
int Builder::AddNode(int source, int parent) {
  const bool hasChildren = !m_source.nodes[source].children.empty();
  ovraglTF::Node node = std::move(m_source.nodes[source]);
  // These are source indices, meaningless in the target; the children are added later under their
  // new parent.
  node.children.clear();
  const int mesh = node.mesh;
  const bool framed = mesh >= 0 && size_t(mesh) < m_plan.groupOf.size() && m_plan.framed[m_plan.groupOf[mesh]];
  if (!framed) return U::Add(m_target, node, parent);
  const std::array<double, 16> toMesh = m_plan.volumes[m_plan.groupOf[mesh]].ToMesh();
  // A matrix may not stand beside translation, rotation or scale in glTF, and children would
  // inherit the frame's scaling.
  const bool alone = !hasChildren && node.translation.empty() && node.rotation.empty() &&
                     node.scale.empty();
  if (alone) {
    // The frame applies first, then the node's own matrix. With an origin of x = 10 and a side of
    // 2, a stored 0.5 becomes 11 before the node moves it.
    const std::array<double, 16> matrix = Product(node.matrix, toMesh);
    const int index = U::Add(m_target, node, parent);
    SetMatrix(m_target, index, matrix);
    return index;
  }
  // The node keeps its own transform for its children, and only the holder below it carries the
  // frame.
  node.mesh = -1;
  const int index = U::Add(m_target, node, parent);
  ovraglTF::Node holder;
  holder.mesh = mesh;
  SetMatrix(m_target, U::Add(m_target, holder, index), toMesh);
  return index;
}

}  // namespace

// The source model is not reusable afterwards: its nodes and mesh names are moved out and its
// images renumbered.
int BuildWebModel(std::shared_ptr<importData>& source, int root, std::shared_ptr<importData>& target,
                  const WebOptions& options) {
  return Builder(*source->model, target, options).Build(root);
}

}  // namespace ovra::web

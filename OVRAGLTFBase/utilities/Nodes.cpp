// The node tree: appending a node under its parent, setting its matrix, cloning subtrees.
#include <unordered_set>

#include "OVRAGLTFUtilities.h"
#include "utilities/Building.h"

using ovra::utilities::Append;
using ovra::utilities::ModelOf;
using ovra::utilities::NamesNode;
using ovra::utilities::NodeAt;
using ovra::utilities::HasRoom;
using ovraglTF::Model;

namespace {

// Wires the node just appended, the last of the list, into the tree. A parent
// that is not an earlier node (beyond the end, or the node itself) leaves it
// unwired.
void Place(Model& model, int index, int parent) {
  if (parent < 0) {
    if (!model.scenes.empty()) model.scenes.front().nodes.push_back(index);
    return;
  }
  const std::size_t self = model.nodes.size() - 1;
  if (static_cast<std::size_t>(parent) >= self) return;
  ovraglTF::Node& above = model.nodes[static_cast<std::size_t>(parent)];
  above.children.push_back(index);
  ovraglTF::Node& added = model.nodes.back();
  if (added.material == -1) added.material = above.material;
}

// One copy that Clone makes: the node it copies and the step whose copy it goes
// under (-1: the caller's parent).
struct CopyStep {
  int source;
  int parentStep;
};

// The source's subtree in pre-order, as it stands before anything is appended,
// so that a parent inside the subtree cannot feed the walk. Child indices that
// name no node are left out, and so is a node met again below itself.
std::vector<CopyStep> PlanCopies(const Model& model, int source) {
  struct Frame {
    int step;
    std::size_t nextChild;
  };
  std::vector<CopyStep> plan{{source, -1}};
  std::vector<Frame> path{{0, 0}};
  std::unordered_set<int> onPath{source};
  while (!path.empty()) {
    Frame& frame = path.back();
    const int current = plan[static_cast<std::size_t>(frame.step)].source;
    const std::vector<int>& children = model.nodes[static_cast<std::size_t>(current)].children;
    if (frame.nextChild == children.size()) {
      onPath.erase(current);
      path.pop_back();
      continue;
    }
    const int child = children[frame.nextChild++];
    if (!NamesNode(model, child) || !onPath.insert(child).second) continue;
    plan.push_back({child, frame.step});
    path.push_back({static_cast<int>(plan.size() - 1), 0});
  }
  return plan;
}

void TakeSourceFields(ovraglTF::Node& copy, const ovraglTF::Node& source) {
  copy.mesh = source.mesh;
  copy.name = source.name;
  copy.matrix = source.matrix;
  copy.camera = source.camera;
}

// Appends the planned copies, the first made from `node`, each wired to its
// parent as soon as it exists. Records are reached through positions, since
// appending may move them all.
void MakeCopies(importData& data, const std::vector<CopyStep>& plan, ovraglTF::Node& node, int parent) {
  Model& model = *data.model;
  std::vector<std::size_t> positions;
  positions.reserve(plan.size());
  for (const CopyStep& step : plan) {
    const int index = data.nodeCount++;
    if (positions.empty())
      model.nodes.push_back(std::move(node));
    else
      model.nodes.emplace_back();
    positions.push_back(model.nodes.size() - 1);
    const std::size_t above =
        step.parentStep < 0 ? static_cast<std::size_t>(parent) : positions[static_cast<std::size_t>(step.parentStep)];
    model.nodes[above].children.push_back(index);
    TakeSourceFields(model.nodes.back(), model.nodes[static_cast<std::size_t>(step.source)]);
  }
}

}  // namespace

int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, ovraglTF::Node& node, int parent) {
  std::optional<int> index = Append(data, &importData::nodeCount, &Model::nodes, node);
  if (!index) return -1;
  Place(*data->model, *index, parent);
  return *index;
}

int OVRAGLTFUtilities::Add(std::shared_ptr<importData>& data, const float* matrix, int node) {
  Model* model = ModelOf(data);
  ovraglTF::Node* target = model && matrix ? NodeAt(*model, node) : nullptr;
  // Widening each float to double is exact; the list is made 16 long on the way.
  if (target) target->matrix.assign(matrix, matrix + 16);
  return node;
}

int OVRAGLTFUtilities::Clone(std::shared_ptr<importData>& data, ovraglTF::Node& node, int source, int parent) {
  Model* model = ModelOf(data);
  if (!model || !NamesNode(*model, source) || !NamesNode(*model, parent)) return -1;
  const std::vector<CopyStep> plan = PlanCopies(*model, source);
  // Checked for the whole subtree up front, so a clone is never cut short.
  if (!HasRoom(data->nodeCount, plan.size())) return -1;
  const int first = data->nodeCount;
  MakeCopies(*data, plan, node, parent);
  return first;
}

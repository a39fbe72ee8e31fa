/*
 * Turns an XCAF document into model nodes by walking its occurrences depth first. CollectParts
 * makes a first walk for the distinct part shapes, which have to be tessellated before
 * BuildAssemblyTree walks the same labels again. In that second walk the first occurrence of a
 * product under a given colour is built in full, and later ones are cloned from it while their
 * subtrees are skipped. Label entries tie the steps together: they identify distinct parts,
 * left-out parts, product data and clone sources.
 */
#include "AssemblyTree.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XCAFPrs_DocumentExplorer.hxx>

#include "Colour.h"
#include "Materials.h"
#include "Names.h"
#include "OVRAGLTFUtilities.h"
#include "PartGeometry.h"
#include "Placement.h"

namespace ovra::cad {
namespace {

using U = OVRAGLTFUtilities;

// The instance's own name where the file gives it a real one, else its
// product's: exporters write label references and numeric ids where the
// instance has no name.
std::string OccurrenceName(const XCAFPrs_DocumentNode& node) {
  const std::string own = LabelName(node.Label);
  if (!IsPlaceholderName(own)) return own;
  const std::string product = LabelName(node.RefLabel);
  // The product's name is taken even where it is a placeholder itself; only an empty one leaves
  // the instance with its own.
  return product.empty() ? own : product;
}

std::optional<Quantity_ColorRGBA> SurfaceColour(const XCAFPrs_Style& style) {
  if (!style.IsSetColorSurf()) return std::nullopt;
  return style.GetColorSurfRGBA();
}

// Occurrences of one shape look alike when the colour they inherit is one,
// as materials tell colours apart.
std::string InstanceKey(const XCAFPrs_DocumentNode& node) {
  std::string key = LabelEntry(node.RefLabel);
  if (const auto colour = Stored(SurfaceColour(node.Style))) {
    for (const float c : *colour) {
      char exact[32];
      // %a writes the float without rounding, 0.5 as 0x1p-1, so two keys agree only where the
      // stored colours do. A missing colour adds nothing, which keeps it apart from black.
      std::snprintf(exact, sizeof exact, " %a", double(c));
      key += exact;
    }
  }
  return key;
}

bool HasComponents(const TDF_Label& label) {
  TDF_LabelSequence components;
  return XCAFDoc_ShapeTool::GetComponents(label, components) && !components.IsEmpty();
}

class TreeBuilder {
public:
  TreeBuilder(std::shared_ptr<importData>& data, const CadDocument& cad, bool edges,
              const std::set<std::string>& leftOut)
      : m_data(data), m_cad(cad), m_leftOut(leftOut), m_geometry(data, edges), m_materials(data) {}

  int Build(const std::string& rootName);
  uint64_t EdgeCount() const { return m_geometry.EdgeCount(); }

private:
  int Occurrence(const XCAFPrs_DocumentNode& node, int parent, const gp_Trsf& placement, bool& cloned);
  int AddOccurrence(const XCAFPrs_DocumentNode& node, int parent);
  int CloneOccurrence(int source, const XCAFPrs_DocumentNode& node, int parent);
  void AddPartMesh(const XCAFPrs_DocumentNode& node, int index);
  void AddProductExtras(const TDF_Label& product, int index);
  void CopyExtras(int source, int copy);

  std::shared_ptr<importData>& m_data;
  const CadDocument& m_cad;
  const std::set<std::string>& m_leftOut;  // parts that yield no triangle, placed nowhere
  GeometryWriter m_geometry;
  Materials m_materials;
  // Node index of the first occurrence per InstanceKey, assemblies included. Clones are not
  // entered, so the source of a clone is a node that AddOccurrence built.
  std::map<std::string, int> m_firstOccurrence;
};

int TreeBuilder::Build(const std::string& rootName) {
  TDF_LabelSequence free;
  XCAFDoc_DocumentTool::ShapeTool(m_cad.document->Main())->GetFreeShapes(free);
  // The root takes the unit and up axis, so it must not carry a placement too.
  const bool singleRoot = free.Length() == 1 && IsIdentity(XCAFDoc_ShapeTool::GetLocation(free.First()).Transformation());
  int root = -1;
  if (!singleRoot) {
    ovraglTF::Node node;
    node.name = rootName;
    root = U::Add(m_data, node, -1);
  }
  std::vector<int> parents;  // the node of each depth on the way down
  int skipBelow = -1;        // the depth of a clone, whose subtree is done
  for (XCAFPrs_DocumentExplorer explorer(m_cad.document, XCAFPrs_DocumentExplorerFlags_None); explorer.More();
       explorer.Next()) {
    const int depth = explorer.CurrentDepth();
    // After a clone at depth 1, the nodes that follow at depths 2 and 3 already came with the copy
    // and are passed over; the next node at depth 1 or 0 lifts the mark.
    if (skipBelow >= 0 && depth > skipBelow) continue;
    skipBelow = -1;
    const XCAFPrs_DocumentNode& node = explorer.Current();
    if (!node.IsAssembly && m_leftOut.count(LabelEntry(node.RefLabel))) continue;
    const gp_Trsf placement = node.LocalTrsf.Transformation();
    bool cloned = false;
    // With a single root, `root` is still -1 here, so the top-level shape is added without a
    // parent.
    const int index = Occurrence(node, depth == 0 ? root : parents.at(depth - 1), placement, cloned);
    if (cloned) skipBelow = depth;
    if (depth == 0 && singleRoot) root = index;
    // Drops the nodes of a deeper branch the walk has left: going from depth 3 back to depth 1
    // shrinks the list to two entries, and the second is then overwritten.
    parents.resize(depth + 1);
    parents[depth] = index;
  }
  m_geometry.Finish();
  return root;
}

// A source is complete by the time it is cloned, because the walk finishes one subtree before it
// reaches the product's next occurrence. A part placed as red, red and blue gives a built node, a
// clone of it, and a second built node, since blue makes another key.
int TreeBuilder::Occurrence(const XCAFPrs_DocumentNode& node, int parent, const gp_Trsf& placement, bool& cloned) {
  const std::string key = InstanceKey(node);
  const auto first = m_firstOccurrence.find(key);
  cloned = first != m_firstOccurrence.end();
  const int index = cloned ? CloneOccurrence(first->second, node, parent) : AddOccurrence(node, parent);
  // A clone has its matrix written even when that is the identity, so that it cannot keep the
  // placement of the first occurrence.
  if (cloned || !IsIdentity(placement)) U::Add(m_data, ToMatrix(placement).data(), index);
  if (!cloned) m_firstOccurrence.emplace(key, index);
  return index;
}

int TreeBuilder::AddOccurrence(const XCAFPrs_DocumentNode& node, int parent) {
  ovraglTF::Node record;
  record.name = OccurrenceName(node);
  const int index = U::Add(m_data, record, parent);
  AddProductExtras(node.RefLabel, index);
  if (!node.IsAssembly) AddPartMesh(node, index);
  // A reference or datum without geometry below it: the default camera marks it.
  if (!HasComponents(node.RefLabel)) U::NoMeshInsertCamera(m_data, index);
  return index;
}

int TreeBuilder::CloneOccurrence(int source, const XCAFPrs_DocumentNode& node, int parent) {
  ovraglTF::Node record;
  const int index = U::Clone(m_data, record, source, parent);
  // The copy took the first one's name, and the utilities rename no node: set here.
  m_data->model->nodes.at(index).name = OccurrenceName(node);
  CopyExtras(source, index);
  return index;
}

// The accessors belong to the product and are reused by every mesh made for it, so another
// inherited colour costs a new mesh but no new vertices. A part without triangle groups gets no
// mesh, not even for its edges.
void TreeBuilder::AddPartMesh(const XCAFPrs_DocumentNode& node, int index) {
  const PartGeometry& geometry = m_geometry.For(node.RefLabel);
  if (geometry.groups.empty()) return;
  const auto inherited = SurfaceColour(node.Style);
  ovraglTF::Mesh mesh;
  mesh.name = LabelName(node.RefLabel);
  for (const FaceGroup& group : geometry.groups) {
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = group.position;
    primitive.attributes["NORMAL"] = group.normal;
    primitive.indices = group.indices;
    // A face group's own colour wins over the one inherited from the occurrence; with neither, the
    // material is asked for with an empty optional.
    primitive.material = m_materials.For(group.colour ? group.colour : inherited, index);
    mesh.primitives.push_back(std::move(primitive));
  }
  if (geometry.edges.position >= 0) {
    tinygltf::Primitive lines;
    lines.mode = TINYGLTF_MODE_LINE;
    lines.attributes["POSITION"] = geometry.edges.position;
    lines.indices = geometry.edges.indices;
    lines.material = m_materials.Edges();
    mesh.primitives.push_back(std::move(lines));
  }
  U::Add(m_data, mesh, index);
}

// One member only: the part number, or else the description.
void TreeBuilder::AddProductExtras(const TDF_Label& product, int index) {
  const auto found = m_cad.products.find(LabelEntry(product));
  if (found == m_cad.products.end()) return;
  if (!found->second.partNumber.empty()) U::AddExtras(m_data, index, found->second.partNumber, "partNumber");
  else U::AddExtras(m_data, index, found->second.description, "description");
}

// Clones keep no extras below their top; the copied subtree has the source's shape.
void TreeBuilder::CopyExtras(int source, int copy) {
  const ovraglTF::Value& extras = m_data->model->nodes.at(source).extras;
  if (extras.IsObject() && !extras.Keys().empty()) {
    // Taking the first key is enough because AddProductExtras gives a node one text member at
    // most.
    const std::string name = extras.Keys().front();
    U::AddExtras(m_data, copy, extras.Get(name).Get<std::string>(), name);
  }
  // Both lists are copied, so the recursion's writes to the model cannot disturb the ones being
  // walked.
  const std::vector<int> from = m_data->model->nodes.at(source).children;
  const std::vector<int> to = m_data->model->nodes.at(copy).children;
  for (size_t i = 0; i < from.size() && i < to.size(); ++i) CopyExtras(from[i], to[i]);
}

}  // namespace

// Parts are told apart by product entry alone, not by colour as in InstanceKey: a part placed in
// red and in blue is listed once. The entry handed out here is the one Build looks up in
// `m_leftOut`.
std::vector<PartShape> CollectParts(const CadDocument& cad) {
  std::vector<PartShape> parts;
  std::set<std::string> seen;
  for (XCAFPrs_DocumentExplorer explorer(cad.document, XCAFPrs_DocumentExplorerFlags_None); explorer.More();
       explorer.Next()) {
    const XCAFPrs_DocumentNode& node = explorer.Current();
    if (node.IsAssembly || !seen.insert(LabelEntry(node.RefLabel)).second) continue;
    parts.push_back({LabelName(node.RefLabel), LabelEntry(node.RefLabel), XCAFDoc_ShapeTool::GetShape(node.RefLabel)});
  }
  return parts;
}

int BuildAssemblyTree(std::shared_ptr<importData>& data, const CadDocument& cad, const std::string& rootName,
                      bool edges, uint64_t* edgeCount, const std::set<std::string>& leftOut) {
  TreeBuilder builder(data, cad, edges, leftOut);
  const int root = builder.Build(rootName);
  if (edgeCount) *edgeCount = builder.EdgeCount();
  return root;
}

}  // namespace ovra::cad

// The XCAF assembly tree as the model's node tree.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CadReader.h"
#include "OVRAGLTFImportData.h"
#include "Tessellation.h"

namespace ovra::cad {

// Every part the document's tree reaches, once each, for tessellating.
std::vector<PartShape> CollectParts(const CadDocument& cad);

// Builds the tree of the tessellated document under one root node without a
// placement of its own, and returns it: the single top-level shape where it
// sits at the origin, else a node named `rootName` (valid UTF-8) above the
// top-level shapes.
// With `edges`, each part's mesh has its boundary edges as a line primitive,
// and `edgeCount` (if given) receives the edges of the distinct parts.
// Parts whose entries are in `leftOut` get no node.
int BuildAssemblyTree(std::shared_ptr<importData>& data, const CadDocument& cad, const std::string& rootName,
                      bool edges = false, uint64_t* edgeCount = nullptr, const std::set<std::string>& leftOut = {});

}  // namespace ovra::cad

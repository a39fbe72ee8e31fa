// The XCAF assembly tree as the model's node tree.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CadReader.h"
#include "OVRAGLTFImportData.h"
#include "Tessellation.h"

namespace ovra::cad {

// Every part the document's tree reaches, once each, for tessellating.
std::vector<PartShape> CollectParts(const CadDocument& cad);

// Builds the tree of the tessellated document under one root node and returns
// it. The root is the single top-level shape, or a node named `rootName` over
// several; its matrix converts to metres and, with `zUp`, to Y up.
int BuildAssemblyTree(std::shared_ptr<importData>& data, const CadDocument& cad, const std::string& rootName,
                      bool zUp);

}  // namespace ovra::cad

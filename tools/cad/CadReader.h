// Reading a STEP or IGES file into an XCAF document, with names, colours and layers.
#pragma once
#include <string>
#include <vector>

#include <TDocStd_Document.hxx>

#include "CadModel.h"
#include "ProductInfo.h"

namespace ovra::cad {

struct CadDocument {
  Handle(TDocStd_Document) document;
  // The size of the document's length unit in metres.
  double metresPerUnit = 0.001;
  // Part numbers and descriptions; STEP files only.
  Products products;
  // What the reader passed over or changed: text after a STEP file's end,
  // colours clamped to 0 to 1.
  std::vector<std::string> warnings;
};

// Reads `path` as a file of `form`. Throws the tool's Failure when the file
// cannot be read or holds no shape.
CadDocument ReadCadFile(const std::string& path, CadForm form, const ProgressFn& progress);

}  // namespace ovra::cad

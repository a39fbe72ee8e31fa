// The part numbers and descriptions a STEP file gives its products, which the
// XCAF document does not keep.
#pragma once
#include <map>
#include <string>

#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>

namespace ovra::cad {

struct Product {
  std::string partNumber;
  std::string description;
};

// By the entry (LabelEntry) of the document label of each product's shape.
using Products = std::map<std::string, Product>;

// Only what tells more than the product's name: an identifier equal to the
// name, or an empty one, is no part number.
Products ReadProducts(STEPCAFControl_Reader& reader, const Handle(TDocStd_Document)& document);

}  // namespace ovra::cad

/*
 * Ties the identifiers and descriptions of STEP products to the document labels of their shapes.
 * Each product definition is followed two ways: through its formation to the product's texts, and
 * through the transfer's binder to the shape and its label. Model and transfer results come from
 * the reader's session, so the file must already have been transferred into this same document.
 */
#include "ProductInfo.h"

#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <TCollection_HAsciiString.hxx>
#include <Transfer_TransientProcess.hxx>
#include <TransferBRep.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include "Names.h"

namespace ovra::cad {
namespace {

std::string Text(const Handle(TCollection_HAsciiString)& text) {
  return text.IsNull() ? std::string() : FileText(text->ToCString());
}

Product Describe(const Handle(StepBasic_Product)& product) {
  const std::string name = Text(product->Name());
  Product found;
  found.partNumber = Text(product->Id());
  // Both sides have been through FileText, so differences in control characters do not count. Id
  // "Bracket" with name "Bracket" is cleared; "4711-A" stays.
  if (found.partNumber == name) found.partNumber.clear();
  found.description = Text(product->Description());
  if (found.description == name) found.description.clear();
  return found;
}

}  // namespace

Products ReadProducts(STEPCAFControl_Reader& reader, const Handle(TDocStd_Document)& document) {
  Products products;
  const Handle(XSControl_WorkSession) session = reader.ChangeReader().WS();
  const Handle(Transfer_TransientProcess) process = session->TransferReader()->TransientProcess();
  const Handle(Interface_InterfaceModel) model = session->Model();
  const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  if (process.IsNull() || model.IsNull()) return products;
  // The model numbers its entities from 1.
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    const auto definition = Handle(StepBasic_ProductDefinition)::DownCast(model->Value(i));
    if (definition.IsNull() || definition->Formation().IsNull()) continue;
    const Handle(StepBasic_Product) product = definition->Formation()->OfProduct();
    if (product.IsNull()) continue;
    const Product found = Describe(product);
    if (found.partNumber.empty() && found.description.empty()) continue;
    // A definition for which the transfer recorded no result has no binder, and so no label to
    // file it under.
    const Handle(Transfer_Binder) binder = process->Find(definition);
    if (binder.IsNull()) continue;
    const TopoDS_Shape shape = TransferBRep::ShapeResult(process, binder);
    TDF_Label label;
    // FindShape by default searches the original shapes without their location, so the key is the
    // part's label, not an occurrence's. If two definitions lead to one label, the later replaces
    // the earlier.
    if (!shape.IsNull() && shapes->FindShape(shape, label)) products[LabelEntry(label)] = found;
  }
  return products;
}

}  // namespace ovra::cad

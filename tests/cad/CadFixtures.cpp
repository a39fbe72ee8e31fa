/*
 * Builds small CAD models in memory as XCAF documents and writes them to STEP or IGES with known
 * sizes, names and colours, so that a test can state what a converter must give back. Most
 * fixtures go one way: NewDocument opens a document, parts and placements are added to it as
 * labels, WriteStep or WriteIges transfers and writes it, and the document is closed at the
 * application, which the whole process shares. One fixture then edits its finished file as text,
 * and another is plain text from the start. A transfer or write that the CAD writers report as
 * failed throws std::runtime_error.
 */
#include "CadFixtures.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <StepBasic_Product.hxx>
#include <StepData_StepModel.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <UnitsMethods.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp_Ax1.hxx>

namespace ovratest {
namespace {

// Handles are counted references, so a copy of this struct still means the same document, and both
// tools edit that document's labels.
struct Tools {
  Handle(TDocStd_Document) document;
  Handle(XCAFDoc_ShapeTool) shapes;
  Handle(XCAFDoc_ColorTool) colours;
};

Tools NewDocument() {
  // The default messenger belongs to the process: without its stream printers, the library's
  // transfer messages stay out of the test output from here on.
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  Tools tools;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", tools.document);
  tools.shapes = XCAFDoc_DocumentTool::ShapeTool(tools.document->Main());
  tools.colours = XCAFDoc_DocumentTool::ColorTool(tools.document->Main());
  // The unit is given in metres, so 0.001 makes every length below a millimetre.
  XCAFDoc_DocumentTool::SetLengthUnit(tools.document, 0.001);
  return tools;
}

// Returns the label it was given, so that a call can wrap AddShape or AddComponent. Around
// AddComponent it names the placement, not the part placed.
TDF_Label Named(const TDF_Label& label, const char* name) {
  TDataStd_Name::Set(label, name);
  return label;
}

TopLoc_Location Moved(double x, double y, double z) {
  gp_Trsf trsf;
  trsf.SetTranslation(gp_Vec(x, y, z));
  return TopLoc_Location(trsf);
}

// The components are linear RGB, as in glTF's baseColorFactor, so tests can compare the numbers
// without a conversion.
Quantity_ColorRGBA Colour(double r, double g, double b, float alpha = 1.0f) {
  return Quantity_ColorRGBA(Quantity_Color(r, g, b, Quantity_TOC_RGB), alpha);
}

void Build(Tools& tools) {
  const Quantity_ColorRGBA kRed = Colour(0.9, 0.1, 0.1);
  const TDF_Label assembly = Named(tools.shapes->NewShape(), "bench");

  BRepPrimAPI_MakeBox box(100, 60, 10);
  const TDF_Label base = Named(tools.shapes->AddShape(box.Shape(), false), "base");
  tools.colours->SetColor(base, Colour(0.5, 0.5, 0.5), XCAFDoc_ColorSurf);
  // A colour on one face needs a label below the part, and the face must come from the very shape
  // that was added; that is why the box is kept in a variable.
  const TDF_Label top = tools.shapes->AddSubShape(base, box.TopFace());
  tools.colours->SetColor(top, kRed, XCAFDoc_ColorSurf);
  Named(tools.shapes->AddComponent(assembly, base, TopLoc_Location()), "base");

  const TDF_Label pin = Named(tools.shapes->AddShape(BRepPrimAPI_MakeCylinder(5, 20).Shape(), false), "pin");
  tools.colours->SetColor(pin, Colour(0.7, 0.7, 0.75), XCAFDoc_ColorSurf);
  Named(tools.shapes->AddComponent(assembly, pin, Moved(20, 30, 10)), "pin-1");
  const TDF_Label red = Named(tools.shapes->AddComponent(assembly, pin, Moved(50, 30, 10)), "pin-2");
  // Set on the placement, not on the part, so the other two pins keep the steel-grey of the shared
  // cylinder.
  tools.colours->SetColor(red, kRed, XCAFDoc_ColorSurf);
  gp_Trsf lying;
  // SetRotation also overwrites the translation, so it must come first. The pin's axis then runs
  // from (60, 10, 15) to (80, 10, 15); with radius 5 its lowest line is at z = 10, on top of the
  // base.
  lying.SetRotation(gp_Ax1(gp::Origin(), gp::DY()), M_PI / 2);  // +Z turns to +X
  lying.SetTranslationPart(gp_Vec(60, 10, 15));
  Named(tools.shapes->AddComponent(assembly, pin, TopLoc_Location(lying)), "pin-3");

  const TDF_Label cover = Named(tools.shapes->AddShape(BRepPrimAPI_MakeBox(100, 60, 2).Shape(), false), "cover");
  tools.colours->SetColor(cover, Colour(0.2, 0.4, 0.9, 0.4f), XCAFDoc_ColorSurf);
  Named(tools.shapes->AddComponent(assembly, cover, Moved(0, 0, 30)), "cover");

  const TDF_Label datum = Named(tools.shapes->NewShape(), "datum");
  Named(tools.shapes->AddComponent(assembly, datum, Moved(0, 0, 50)), "datum");
  // AddComponent changes the labels alone; the assemblies' own compound shapes are rebuilt from
  // their components here, so this comes after the last one.
  tools.shapes->UpdateAssemblies();
}

// Changes every product of that name; a null id keeps the one the writer gave. A name that matches
// nothing is passed over silently, which lets WriteStep use one list for all fixtures. Entities
// are numbered from 1.
void SetProduct(const Handle(Interface_InterfaceModel)& model, const char* name, const char* id,
                const char* description) {
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    const auto product = Handle(StepBasic_Product)::DownCast(model->Value(i));
    if (product.IsNull() || product->Name()->String() != name) continue;
    if (id) product->SetId(new TCollection_HAsciiString(id));
    product->SetDescription(new TCollection_HAsciiString(description));
  }
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool EndsWith(const std::string& text, const char* tail) {
  const std::string end(tail);
  // The size test must come first: for a text of three characters and the tail ".iges", 3 - 5
  // would wrap round to a huge position. Case counts, so ".IGS" does not match.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void WriteStep(const Tools& tools, const std::string& path) {
  STEPCAFControl_Writer writer;
  writer.SetColorMode(true);
  writer.SetNameMode(true);
  // The session's unit for the file: 7.6 scales the shapes to it by itself,
  // 7.8 names it in the file but scales to the model's write unit alone.
  writer.ChangeWriter().Model()->SetWriteLengthUnit(
      UnitsMethods::GetLengthFactorValue(Interface_Static::IVal("write.step.unit")));
  if (!writer.Transfer(tools.document, STEPControl_AsIs)) throw std::runtime_error("STEP transfer failed");
  // The products exist only after the transfer and are put into the file by Write, so their texts
  // must be changed between the two.
  const Handle(Interface_InterfaceModel) model = writer.ChangeWriter().Model();
  SetProduct(model, "base", "BX-100", "base plate");
  SetProduct(model, "pin", nullptr, "locating pin");
  // A hex escape takes in every hex digit that follows; these two end correctly because "r" and
  // "u" are none.
  SetProduct(model, "cover", nullptr, "Deckel f\xFCr Geh\xE4use");  // Latin-1, as older writers leave it
  SetProduct(model, "bracket", nullptr, "corner bracket");
  if (writer.Write(path.c_str()) != IFSelect_RetDone) throw std::runtime_error("cannot write " + path);
}

void WriteIges(const Tools& tools, const std::string& path) {
  IGESCAFControl_Writer writer;
  writer.SetColorMode(true);
  writer.SetNameMode(true);
  if (!writer.Transfer(tools.document) || !writer.Write(path.c_str())) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WriteTestAssembly(const std::string& path) {
  Tools tools = NewDocument();
  Build(tools);
  if (EndsWith(path, ".igs") || EndsWith(path, ".iges")) WriteIges(tools, path);
  else WriteStep(tools, path);
  XCAFApp_Application::GetApplication()->Close(tools.document);
}

void WriteLooseParts(const std::string& path) {
  Tools tools = NewDocument();
  Named(tools.shapes->AddShape(BRepPrimAPI_MakeBox(100, 60, 10).Shape(), false), "block");
  // With no assembly there is no placement to hold the offset, so it is part of the rod's own
  // shape.
  const TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(5, 20).Shape().Located(Moved(200, 0, 0));
  Named(tools.shapes->AddShape(rod, false), "rod");
  WriteStep(tools, path);
  XCAFApp_Application::GetApplication()->Close(tools.document);
}

void WriteNestedAssembly(const std::string& path) {
  Tools tools = NewDocument();
  const TDF_Label rack = Named(tools.shapes->NewShape(), "rack");
  const TDF_Label shelf = Named(tools.shapes->NewShape(), "shelf");
  const TDF_Label bracket = Named(tools.shapes->AddShape(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), false), "bracket");
  Named(tools.shapes->AddComponent(shelf, bracket, TopLoc_Location()), "bracket-1");
  Named(tools.shapes->AddComponent(shelf, bracket, Moved(30, 0, 0)), "bracket-2");
  Named(tools.shapes->AddComponent(rack, shelf, TopLoc_Location()), "shelf-1");
  Named(tools.shapes->AddComponent(rack, shelf, Moved(0, 0, 100)), "shelf-2");
  tools.shapes->UpdateAssemblies();
  WriteStep(tools, path);
  XCAFApp_Application::GetApplication()->Close(tools.document);
}

void WriteDeepAssembly(const std::string& path, int depth) {
  Tools tools = NewDocument();
  TDF_Label below = Named(tools.shapes->AddShape(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), false), "leaf");
  // Builds from the leaf upwards, since a component needs its part first. With depth 2 the leaf
  // becomes "level-2" in "level-2-assembly", which becomes "level-1" in "level-1-assembly"; the
  // leaf ends up at z = 2. Depth 0 leaves the leaf alone.
  for (int level = depth; level > 0; --level) {
    const std::string name = "level-" + std::to_string(level);
    const TDF_Label assembly = Named(tools.shapes->NewShape(), (name + "-assembly").c_str());
    Named(tools.shapes->AddComponent(assembly, below, Moved(0, 0, 1)), name.c_str());
    below = assembly;
  }
  tools.shapes->UpdateAssemblies();
  WriteStep(tools, path);
  XCAFApp_Application::GetApplication()->Close(tools.document);
}

void WriteGeneratedNames(const std::string& path) {
  Tools tools = NewDocument();
  const TDF_Label board = Named(tools.shapes->NewShape(), "board");
  const TDF_Label reed = Named(tools.shapes->AddShape(BRepPrimAPI_MakeBox(8, 4, 2).Shape(), false), "SW_SPST_REED");
  const char* names[] = {"=>[0:1:1:2]", "7", "", "switch-A"};
  for (int i = 0; i < 4; ++i) Named(tools.shapes->AddComponent(board, reed, Moved(10 * i, 0, 0)), names[i]);
  const TDF_Label resistor = Named(tools.shapes->AddShape(BRepPrimAPI_MakeBox(1, 0.5, 0.5).Shape(), false), "R_0402_Bourns");
  Named(tools.shapes->AddComponent(board, resistor, Moved(0, 10, 0)), "[0:1:1:5]");
  tools.shapes->UpdateAssemblies();
  WriteStep(tools, path);
  XCAFApp_Application::GetApplication()->Close(tools.document);
  // A writer that wraps its lines may break one inside a string.
  std::string text = ReadText(path);
  // Position 6 is the second underscore, which the line break replaces. The changed name no longer
  // matches, so the loop ends; binary mode keeps both bytes as they are.
  for (size_t at; (at = text.find("R_0402_Bourns")) != std::string::npos;) text.replace(at + 6, 1, "\r\n");
  std::ofstream(path, std::ios::binary) << text;
}

void WriteCylinder(const std::string& path, double radius, bool besideBox) {
  Tools tools = NewDocument();
  // The height grows with the radius, so that cylinders of different radius differ in scale alone.
  Named(tools.shapes->AddShape(BRepPrimAPI_MakeCylinder(radius, 4 * radius).Shape(), false), "cylinder");
  if (besideBox) Named(tools.shapes->AddShape(BRepPrimAPI_MakeBox(gp_Pnt(200, 0, 0), 100, 100, 100).Shape(), false), "box");
  WriteStep(tools, path);
  XCAFApp_Application::GetApplication()->Close(tools.document);
}

void WriteTestAssemblyIn(const std::string& path, const std::string& unit) {
  // The setting is global to the process and WriteStep reads it, so it is put back for later
  // fixtures. The old value is copied into a string before SetCVal changes it.
  const std::string before = Interface_Static::CVal("write.step.unit");
  Interface_Static::SetCVal("write.step.unit", unit.c_str());
  WriteTestAssembly(path);
  Interface_Static::SetCVal("write.step.unit", before.c_str());
}

void WriteStepWithoutShapes(const std::string& path) {
  // A single point is valid data, but belongs to no product or shape that a reader could transfer.
  std::ofstream(path) << "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('nothing'),'2;1');\n"
                         "FILE_NAME('empty.step','2026-01-01T00:00:00',(''),(''),'','','');\n"
                         "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\n"
                         "DATA;\n#1=CARTESIAN_POINT('origin',(0.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n";
}

}  // namespace ovratest

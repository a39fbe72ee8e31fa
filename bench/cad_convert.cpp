// CAD conversion beside Open CASCADE's own glTF writer: both read the same
// STEP file into an XCAF document and tessellate it with the same mesher
// settings; then the tool's converter builds the model through the utilities
// and the module saves it, while the anchor hands the document to
// RWGltf_CafWriter. One process per run, so that each peak is its own.
//
//   cad_convert generate DIR             writes assembly.step and faces.step
//   cad_convert placements N OUT.step    writes one assembly placing one box N times
//   cad_convert tool|anchor IN.step OUT.glb
//   cad_convert occt IN.step OUT.glb     Open CASCADE alone at its usual settings
//   cad_convert count OUT.glb...         "FILE stored placed" triangles, a line each
//
// A run prints one line: mode, file, read / mesh / write milliseconds, the peak
// resident memory after each of those phases (MiB), the output's bytes, and the
// triangles it stores and places.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <RWGltf_CafWriter.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TColStd_IndexedDataMapOfStringString.hxx>
#include <TDataStd_Name.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <tiny_gltf.h>

#include "AssemblyTree.h"
#include "CadReader.h"
#include "OVRADocument.h"
#include "OVRAGLTFDocument.h"
#include "OVRAGLTFEntryPoints.h"
#include "OVRAString.h"
#include "RootTransform.h"
#include "Tessellation.h"

namespace {

using Clock = std::chrono::steady_clock;

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

struct Phase {
  double ms = 0;
  double peak = 0;
};

Phase Timed(const std::function<void()>& step) {
  const auto start = Clock::now();
  step();
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), PeakMiB()};
}

// --- the generated files ------------------------------------------------------

struct Writer {
  Handle(TDocStd_Document) document;
  Handle(XCAFDoc_ShapeTool) shapes;
  Handle(XCAFDoc_ColorTool) colours;

  Writer() {
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    colours = XCAFDoc_DocumentTool::ColorTool(document->Main());
    XCAFDoc_DocumentTool::SetLengthUnit(document, 0.001);
  }
  TDF_Label Part(const TopoDS_Shape& shape, const char* name, double r, double g, double b) {
    const TDF_Label label = shapes->AddShape(shape, false);
    TDataStd_Name::Set(label, name);
    colours->SetColor(label, Quantity_Color(r, g, b, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
    return label;
  }
  void Write(const std::string& path) {
    shapes->UpdateAssemblies();
    STEPCAFControl_Writer writer;
    if (!writer.Transfer(document, STEPControl_AsIs) || writer.Write(path.c_str()) != IFSelect_RetDone)
      throw std::runtime_error("cannot write " + path);
  }
};

TopLoc_Location At(double x, double y, double z) {
  gp_Trsf trsf;
  trsf.SetTranslation(gp_Vec(x, y, z));
  return TopLoc_Location(trsf);
}

// 100 rows of one row assembly, each with a plate, 100 pins and 100 knobs: 20100 placed parts of 3 kinds.
void WriteAssembly(const std::string& path) {
  Writer writer;
  const TDF_Label plate = writer.Part(BRepPrimAPI_MakeBox(2020, 40, 5).Shape(), "plate", 0.6, 0.6, 0.6);
  const TDF_Label pin = writer.Part(BRepPrimAPI_MakeCylinder(4, 30).Shape(), "pin", 0.8, 0.5, 0.1);
  const TDF_Label knob = writer.Part(BRepPrimAPI_MakeSphere(6).Shape(), "knob", 0.1, 0.3, 0.8);
  const TDF_Label row = writer.shapes->NewShape();
  TDataStd_Name::Set(row, "row");
  writer.shapes->AddComponent(row, plate, TopLoc_Location());
  for (int i = 0; i < 100; ++i) {
    writer.shapes->AddComponent(row, pin, At(10 + 20 * i, 10, 5));
    writer.shapes->AddComponent(row, knob, At(10 + 20 * i, 30, 11));
  }
  const TDF_Label plant = writer.shapes->NewShape();
  TDataStd_Name::Set(plant, "plant");
  for (int r = 0; r < 100; ++r) writer.shapes->AddComponent(plant, row, At(0, 50 * r, 0));
  writer.Write(path);
}

// One assembly that places one box `count` times, side by side: the case whose
// reading grows with the square of the placements (bench/cad_placements.sh).
void WritePlacements(int count, const std::string& path) {
  Writer writer;
  const TDF_Label box = writer.Part(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), "box", 0.6, 0.6, 0.6);
  const TDF_Label top = writer.shapes->NewShape();
  TDataStd_Name::Set(top, "boxes");
  for (int i = 0; i < count; ++i) writer.shapes->AddComponent(top, box, At(2 * (i % 100), 2 * (i / 100), 0));
  writer.Write(path);
}

// One part of 5600 curved faces: a compound of 1600 cylinders and 400 cones.
void WriteFaces(const std::string& path) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (int i = 0; i < 40; ++i) {
    for (int j = 0; j < 40; ++j) {
      gp_Ax2 axis(gp_Pnt(12 * i, 12 * j, 0), gp::DZ());
      builder.Add(compound, BRepPrimAPI_MakeCylinder(axis, 4, 10 + (i + j) % 7).Shape());
      if (i % 2 == 0 && j % 2 == 0) builder.Add(compound, BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(12 * i, 12 * j, 20), gp::DZ()), 5, 1, 6).Shape());
    }
  }
  Writer writer;
  writer.Part(compound, "manifold", 0.7, 0.7, 0.75);
  writer.Write(path);
}

// --- the two conversions --------------------------------------------------------

// Saves through the module as the host does: a write document over the import data.
void SaveWithModule(std::shared_ptr<importData>& data, int root, const std::string& path) {
  OVRADocument* made = nullptr;
  OVRAGLTFCreateWriteDocument(made);
  auto* document = dynamic_cast<OVRAGLTFDocument*>(made);
  document->SetFileHandle(OVRAFileHandle(new OVRAFile(OVRAFilePath(OVRAString(path.c_str(), "UTF8")))));
  document->SetImportData(data);
  document->SetSceneRootNode(root);
  const OVRAResult saved = document->DoSave();
  document->LowerReference();
  if (saved != 0) throw std::runtime_error("DoSave failed");
}

// Distinct triangles stored, and triangles placed by the scene.
std::pair<uint64_t, uint64_t> Triangles(const std::string& path) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  if (!loader.LoadBinaryFromFile(&model, &error, &warning, path)) throw std::runtime_error(error);
  std::set<int> indices;
  for (const auto& mesh : model.meshes)
    for (const auto& primitive : mesh.primitives) indices.insert(primitive.indices);
  uint64_t stored = 0, placed = 0;
  for (int accessor : indices) stored += model.accessors[accessor].count / 3;
  const std::function<void(int)> walk = [&](int node) {
    if (model.nodes[node].mesh >= 0)
      for (const auto& primitive : model.meshes[model.nodes[node].mesh].primitives) placed += model.accessors[primitive.indices].count / 3;
    for (int child : model.nodes[node].children) walk(child);
  };
  for (int root : model.scenes.at(0).nodes) walk(root);
  return {stored, placed};
}

int Run(const std::string& mode, const std::string& input, const std::string& output) {
  const ovra::cad::CadOptions options;
  ovra::cad::CadDocument cad;
  const Phase read = Timed([&] { cad = ovra::cad::ReadCadFile(input, ovra::cad::CadForm::Step, nullptr); });
  const Phase mesh = Timed([&] {
    ovra::cad::Tessellate(ovra::cad::CollectParts(cad), ovra::cad::ScaleOf(cad), options, input, nullptr);
  });
  const Phase write = Timed([&] {
    if (mode == "tool") {
      auto data = std::make_shared<importData>();
      data->model = std::make_shared<ovraglTF::Model>();
      data->model->scenes.emplace_back();
      const int root = ovra::cad::BuildAssemblyTree(data, cad, "model");
      ovra::tool::SetRootTransform(data, root, cad.metresPerUnit, ovra::tool::UpAxis::Z);
      SaveWithModule(data, root, output);
      return;
    }
    RWGltf_CafWriter writer(output.c_str(), true);
    writer.SetMergeFaces(true);  // one primitive per part and colour, as the tool writes
    writer.ChangeCoordinateSystemConverter().SetInputLengthUnit(cad.metresPerUnit);
    writer.ChangeCoordinateSystemConverter().SetInputCoordinateSystem(RWMesh_CoordinateSystem_Zup);
    if (!writer.Perform(cad.document, TColStd_IndexedDataMapOfStringString(), Message_ProgressRange()))
      throw std::runtime_error("RWGltf_CafWriter failed");
  });
  const auto [stored, placed] = Triangles(output);
  std::printf("%s %s %.0f %.0f %.0f %.1f %.1f %.1f %ju %ju %ju\n", mode.c_str(),
              std::filesystem::path(input).filename().c_str(), read.ms, mesh.ms, write.ms, read.peak, mesh.peak,
              write.peak, static_cast<uintmax_t>(std::filesystem::file_size(output)), static_cast<uintmax_t>(stored),
              static_cast<uintmax_t>(placed));
  return 0;
}

// Open CASCADE's own pipeline on a file, as its users run it: the CAF
// reader, the mesher at 0.01 mm and 0.5 rad over every top-level shape, the
// glTF writer with its defaults.
int RunOcct(const std::string& input, const std::string& output) {
  Handle(TDocStd_Document) document;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
  STEPCAFControl_Reader reader;
  reader.SetColorMode(true);
  reader.SetNameMode(true);
  if (reader.ReadFile(input.c_str()) != IFSelect_RetDone || !reader.Transfer(document))
    throw std::runtime_error("cannot read " + input);
  TDF_LabelSequence free;
  XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(free);
  for (const TDF_Label& label : free) BRepMesh_IncrementalMesh(XCAFDoc_ShapeTool::GetShape(label), 0.01, false, 0.5, true);
  Standard_Real unit = 0.001;
  XCAFDoc_DocumentTool::GetLengthUnit(document, unit);
  RWGltf_CafWriter writer(output.c_str(), true);
  writer.ChangeCoordinateSystemConverter().SetInputLengthUnit(unit);
  writer.ChangeCoordinateSystemConverter().SetInputCoordinateSystem(RWMesh_CoordinateSystem_Zup);
  if (!writer.Perform(document, TColStd_IndexedDataMapOfStringString(), Message_ProgressRange()))
    throw std::runtime_error("RWGltf_CafWriter failed on " + input);
  return 0;
}

int Count(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    const auto [stored, placed] = Triangles(argv[i]);
    std::printf("%s %ju %ju\n", argv[i], static_cast<uintmax_t>(stored), static_cast<uintmax_t>(placed));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc == 3) {
      WriteAssembly(std::string(argv[2]) + "/assembly.step");
      WriteFaces(std::string(argv[2]) + "/faces.step");
      return 0;
    }
    if (mode == "placements" && argc == 4) {
      WritePlacements(std::stoi(argv[2]), argv[3]);
      return 0;
    }
    if ((mode == "tool" || mode == "anchor") && argc == 4) return Run(mode, argv[2], argv[3]);
    if (mode == "occt" && argc == 4) return RunOcct(argv[2], argv[3]);
    if (mode == "count") return Count(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cad_convert: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: cad_convert generate DIR | placements N OUT.step | tool|anchor|occt IN.step OUT.glb | "
               "count OUT.glb...\n");
  return 2;
}

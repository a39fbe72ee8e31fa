#include "CadReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <system_error>

#include <IGESCAFControl_Reader.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <Interface_InterfaceModel.hxx>
#include <XSControl_Reader.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include "Failure.h"
#include "FileProgress.h"
#include "Finite.h"
#include "ReadProgress.h"
#include "StepColours.h"

namespace ovra::cad {
namespace {

// The readers report through the default messenger, which prints to standard
// output; the tool's one error line is all a user should see.
void SilenceMessages() { Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream)); }

Handle(TDocStd_Document) NewDocument() {
  Handle(TDocStd_Document) document;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
  return document;
}

template <class Reader>
void Configure(Reader& reader) {
  reader.SetColorMode(true);
  reader.SetNameMode(true);
  reader.SetLayerMode(true);
}

XSControl_Reader& Basic(IGESCAFControl_Reader& reader) { return reader; }
XSControl_Reader& Basic(STEPCAFControl_Reader& reader) { return reader.ChangeReader(); }

// A reader may accept any text as a file without entities.
template <class Reader>
void Read(Reader& reader, const std::string& path, const char* form, const ProgressFn& progress) {
  // The reader tells nothing while it parses: how far it is shows in its file.
  const IFSelect_ReturnStatus status = [&] {
    const FileProgress parsed(path, progress, "parsing");
    return reader.ReadFile(path.c_str());
  }();
  const Handle(Interface_InterfaceModel) model = Basic(reader).Model();
  if (status != IFSelect_RetDone || model.IsNull() || model->NbEntities() == 0)
    throw tool::Failure(path, std::string("not a readable ") + form + " file");
}

template <class Reader>
void Transfer(Reader& reader, Handle(TDocStd_Document)& document, const std::string& path,
              const ProgressFn& progress) {
  if (Basic(reader).NbRootsForTransfer() == 0) throw tool::Failure(path, "the file holds no shape");
  Handle(ReadProgress) indicator = new ReadProgress(progress, "reading");
  if (!reader.Transfer(document, indicator->Start())) throw tool::Failure(path, "the file's shapes cannot be read");
}

// The bytes after the first end of the exchange structure when any of them
// is not white space, which the reader passes over: another file appended,
// padding, a page a download wrapped around it; 0 otherwise.
uint64_t TextAfterEnd(const std::string& path) {
  static const std::string kEnd = "END-ISO-10303-21;";
  std::ifstream file(path, std::ios::binary);
  std::string window;  // the last bytes of the previous chunk, so that the keyword may straddle two
  std::vector<char> chunk(size_t(1) << 20);
  bool ended = false, text = false;
  uint64_t after = 0;
  while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0) {
    const std::string bytes = window + std::string(chunk.data(), static_cast<size_t>(file.gcount()));
    size_t from = window.size();
    window.clear();
    if (!ended) {
      const size_t end = bytes.find(kEnd);
      if (end == std::string::npos) {
        window = bytes.substr(bytes.size() - std::min(bytes.size(), kEnd.size() - 1));
        continue;
      }
      ended = true;
      from = end + kEnd.size();
    }
    after += bytes.size() - from;
    for (size_t i = from; i < bytes.size() && !text; ++i) text = !std::isspace(static_cast<unsigned char>(bytes[i]));
  }
  return text ? after : 0;
}

void ReadInto(CadDocument& cad, const std::string& path, CadForm form, const ProgressFn& progress) {
  if (form == CadForm::Iges) {
    IGESCAFControl_Reader reader;
    Configure(reader);
    Read(reader, path, "IGES", progress);
    Transfer(reader, cad.document, path, progress);
    return;
  }
  STEPCAFControl_Reader reader;
  Configure(reader);
  Read(reader, path, "STEP", progress);
  if (const uint64_t after = TextAfterEnd(path))
    cad.warnings.push_back(std::to_string(after) + " bytes after END-ISO-10303-21; are ignored");
  for (const std::string& clamped : ClampStepColours(reader.ChangeReader().StepModel()))
    cad.warnings.push_back(clamped);
  Transfer(reader, cad.document, path, progress);
  cad.products = ReadProducts(reader, cad.document);
}

}  // namespace

CadDocument ReadCadFile(const std::string& path, CadForm form, const ProgressFn& progress) {
  if (!std::ifstream(path, std::ios::binary))
    throw tool::Failure(path, "cannot read: " + std::generic_category().message(errno));
  SilenceMessages();
  CadDocument cad;
  cad.document = NewDocument();
  try {
    ReadInto(cad, path, form, progress);
    TDF_LabelSequence free;
    XCAFDoc_DocumentTool::ShapeTool(cad.document->Main())->GetFreeShapes(free);
    if (free.IsEmpty()) throw tool::Failure(path, "the file holds no shape");
    Standard_Real unit = 0;
    if (XCAFDoc_DocumentTool::GetLengthUnit(cad.document, unit) && unit > 0) cad.metresPerUnit = unit;
    if (!std::isfinite(cad.metresPerUnit)) throw tool::Failure(path, kNotFinite);
  } catch (...) {
    // The application keeps every open document: a batch must not pile up refused ones.
    XCAFApp_Application::GetApplication()->Close(cad.document);
    throw;
  }
  return cad;
}

}  // namespace ovra::cad

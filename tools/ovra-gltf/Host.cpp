/*
 * Loads the glTF module as a shared library and drives it to write documents. Constructing a
 * Module opens the library, looks up its entry points and runs its loader; destroying it runs the
 * unloader. Each Write creates a document, gives it a file and an empty model, lets the caller
 * fill the model, sets the root node, saves, and reads the header back as a check and for the
 * report. Results that signal an error become a Failure naming the file and the step.
 */
#include "Host.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Failure.h"
#include "Interrupt.h"
#include "OVRADocumentInformation.h"
#include "OVRAGLTFDocument.h"
#include "OVRALibrary.h"
#include "OVRAString.h"
#include "Preflight.h"

namespace ovra::tool {
namespace {

const std::string kModule = OVRALibrary::FileName("OVRAGLTFBase");

// The folder of the running program, empty when it cannot be told.
std::filesystem::path ProgramFolder() {
#if defined(_WIN32)
  std::wstring path(32768, L'\0');
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
  // A path too long for the buffer is cut and reported with the buffer's full size, so a length
  // that reaches it means no usable path.
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return std::filesystem::path(path).parent_path();
#else
  std::error_code ec;
  // The link /proc/self/exe is Linux's; where it cannot be read, the folder stays empty and
  // ModulePath falls back to the bare name.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path();
#endif
}

// The module beside the tool, else the one the platform's search finds.
std::string ModulePath() {
  std::error_code ec;
  const std::filesystem::path folder = ProgramFolder();
  const auto beside = folder / kModule;
  return !folder.empty() && std::filesystem::exists(beside, ec) ? beside.u8string() : kModule;
}

// Compares the last extension with its dot, in any letter case: PART.GLB matches .glb,
// part.glb.txt does not.
bool HasExtension(const std::string& path, const wchar_t* extension) {
  return OVRAString(std::filesystem::path(path).extension().string().c_str(), "UTF8")
      .equalsIgnoreCase(OVRAString(extension));
}

std::string ResultText(const OVRAResult& result) {
  // Room enough for any code: "0x", at most eight hex digits and the closing zero take 11
  // characters.
  char code[16];
  std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(result.GetCode()));
  switch (result.GetCode()) {
    case OVRA_FAILURE: return std::string("failure ") + code;
    case OVRA_NO_DOCUMENT: return std::string("no document ") + code;
    case OVRA_FILE_NOT_FOUND: return std::string("file not found ") + code;
    case OVRA_UNSUPPORTED_FILE_TYPE: return std::string("not a glTF or GLB file name ") + code;
    default: return std::string("result ") + code;
  }
}

void Check(const OVRAResult& result, const std::string& file, const std::string& step) {
  if (!result.IsSuccess()) throw Failure(file, step + " failed: " + ResultText(result));
}

std::string Utf8(const OVRAString& text) {
  std::string out;
  // Text that cannot be converted becomes "?" instead of an error; OldContentNote tests for that
  // mark.
  return text.toUTF8(out) ? out : "?";
}

// The host's release of a document: through its reference count.
struct Release {
  // The document is shared by count, so it is released and not deleted. unique_ptr skips this call
  // for a null pointer.
  void operator()(OVRADocument* document) const { document->LowerReference(); }
};
using DocumentPtr = std::unique_ptr<OVRADocument, Release>;

std::vector<std::pair<std::string, std::string>> HeaderEntries(const OVRADocument& document,
                                                               const std::string& path) {
  OVRADocumentInformation* header = nullptr;
  Check(document.GetFileHeader(header), path, "reading the file header");
  // A successful result does not rule out a null header, hence the second check.
  if (!header) throw Failure(path, "the document has no file header after loading it");
  // A list of pairs, not a map, keeps the document's order and any repeated key.
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& entry : header->GetEntries()) {
    const OVRAString& text = entry.kind == OVRADocumentInformation::Entry::Text ? entry.text : entry.value.GetText();
    entries.emplace_back(entry.key, Utf8(text));
  }
  return entries;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Saves the filled document, then loads its header back, as the host does
// after writing a target file.
// Where a failed save left the target's old bytes, when it could not put them back.
std::string OldContentNote(const OVRAGLTFDocument& document) {
  OVRAString copy;
  document.GetOldContentCopy(copy);
  const std::string path = Utf8(copy);
  // An empty path or the "?" of Utf8 names no file the user could look for, so the message gets no
  // note.
  return path.empty() || path == "?" ? "" : "; its old content is in " + path;
}

void SaveAndLoadHeader(OVRAGLTFDocument& document, const std::string& path, Module::Written& written) {
  auto start = std::chrono::steady_clock::now();
  SaveWindow window(path);
  // Keep the read of errno directly after this call: the clock and file system calls further down
  // could overwrite it.
  const OVRAResult saved = document.DoSave();
  // The module leaves the cause of a failed save in errno.
  const int error = errno;
  written.saveSeconds = SecondsSince(start);
  std::error_code ec;
  if (!saved.IsSuccess()) throw Failure(path, "cannot write: " + SystemReason(error) + OldContentNote(document));
  window.Saved();
  // Success is not taken on trust: the file must be there. With `ec`, a failed query counts as
  // missing instead of throwing its own exception.
  if (!std::filesystem::is_regular_file(path, ec)) throw Failure(path, "not written: no file after saving");
  try {
    // The clock restarts, so headerSeconds covers loading and copying the header without the save.
    start = std::chrono::steady_clock::now();
    Check(document.DoLoadHeader(), path, "loading the file header");
    written.header = HeaderEntries(document, path);
    written.headerSeconds = SecondsSince(start);
    // The throwing overload is used, so an error here goes through the clean-up below as well.
    written.bytes = std::filesystem::file_size(path);
  } catch (...) {
    // A run that fails leaves no output: the file its save made where
    // nothing stood goes, an earlier file (whole, replaced) stays.
    window.RemoveMade();
    throw;
  }
}

}  // namespace

bool IsJsonName(const std::string& path) { return HasExtension(path, L".gltf"); }

bool IsOutputName(const std::string& path) { return IsJsonName(path) || HasExtension(path, L".glb"); }

// The module's functions as found by name. The casts from Find are unchecked, so these signatures
// must match the ones the module exports.
struct Module::EntryPoints {
  using Function = int32_t (*)();
  using Factory = int32_t (*)(OVRADocument*&);
  Function loader = nullptr;
  Function unloader = nullptr;
  Factory createWrite = nullptr;
};

// When this constructor throws, the destructor does not run, so the unloader is not called after a
// loader that failed or was never reached.
Module::Module() : m_entry(std::make_unique<EntryPoints>()) {
  m_library = std::make_unique<OVRALibrary>(ModulePath());
  if (!m_library->IsOpen()) throw Failure(kModule, "cannot load the module: " + m_library->Error());
  m_entry->loader = reinterpret_cast<EntryPoints::Function>(m_library->Find("OVRAGLTFLoader"));
  m_entry->unloader = reinterpret_cast<EntryPoints::Function>(m_library->Find("OVRAGLTFUnloader"));
  m_entry->createWrite = reinterpret_cast<EntryPoints::Factory>(m_library->Find("OVRAGLTFCreateWriteDocument"));
  // All three are checked before the first is called, so the destructor and Write can use them
  // without a null test.
  if (!m_entry->loader || !m_entry->unloader || !m_entry->createWrite)
    throw Failure(kModule, "the module lacks one of its entry points");
  const OVRAResult loaded = m_entry->loader();
  if (!loaded.IsSuccess()) throw Failure(kModule, "the module's loader failed: " + ResultText(loaded));
}

Module::~Module() {
  // Runs before the members are destroyed, while m_library still exists.
  m_entry->unloader();  // its result is always 0 and there is nothing left to undo
}

Module::Written Module::Write(const std::string& path, const Fill& fill) {
  OVRADocument* created = nullptr;
  Check(m_entry->createWrite(created), path, "creating a write document");
  // Takes hold of the document before the checks that may throw, so each way out below releases
  // it.
  DocumentPtr held(created);
  auto* document = dynamic_cast<OVRAGLTFDocument*>(created);
  // Also reached when the module reported success but gave no document, since casting null yields
  // null.
  if (!document) throw Failure(path, "the module's write document is not a glTF document");

  Check(document->SetFileHandle(OVRAFileHandle(new OVRAFile(OVRAFilePath(OVRAString(path.c_str(), "UTF8"))))),
        path, "setting the file");
  // The document receives the import data still empty, and `fill` completes that same shared
  // object afterwards. A fill must therefore change what `data` points to and not replace the
  // pointer.
  auto data = std::make_shared<importData>();
  data->model = std::make_shared<ovraglTF::Model>();
  Check(document->SetImportData(data), path, "handing over the import data");
  Written written;
  const auto start = std::chrono::steady_clock::now();
  // Nothing has been saved yet, so an exception from the reader leaves before DoSave touches the
  // target.
  const int root = fill(data);
  written.fillSeconds = SecondsSince(start);
  // The root is known only once the model is filled, and must be set before the save.
  Check(document->SetSceneRootNode(root), path, "setting the scene root node");
  SaveAndLoadHeader(*document, path, written);
  return written;
}

}  // namespace ovra::tool

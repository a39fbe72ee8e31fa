/*
 * Supplies the behaviour a concrete document falls back on. The code here stores only the unit,
 * the file handle and the header record; the other setters drop their argument and still report
 * success. Operations that need a real format, such as Import, DoLoad and DoSave, fail until
 * overridden, while steps such as Initialize and DoPreProcess succeed without doing anything.
 * GetFileHeader yields a record only after InitializeFileHeader has made one, and both consult the
 * calling thread's test hooks first.
 */
#include "OVRADocument.h"
#include "OVRADocumentInformation.h"
#include "OVRAHostTesting.h"

// Operations a concrete document does not override do nothing and succeed,
// getters leave their outputs as they are.
OVRADocument::OVRADocument() = default;
// Defined here, where OVRADocumentInformation is complete: the unique_ptr member cannot delete a
// type that is only forward-declared.
OVRADocument::~OVRADocument() = default;

OVRAResult OVRADocument::GetType(OVRAString& type) const {
  type = OVRAString();
  return OVRA_SUCCESS;
}
// Succeeds without writing `info`, so a caller sees whatever the string held before.
OVRAResult OVRADocument::GetCADSystemKernelAndToolkitInfo(OVRAString&) const { return OVRA_SUCCESS; }
OVRAResult OVRADocument::Initialize() { return OVRA_SUCCESS; }
OVRAResult OVRADocument::Finalize() { return OVRA_SUCCESS; }
// Success with null means there is no native document, so callers must test the pointer and not
// just the result.
OVRAResult OVRADocument::GetNativeDocument(void*& document) const {
  document = nullptr;
  return OVRA_SUCCESS;
}
OVRAResult OVRADocument::SetNativeDocument(void*) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::SetFileHandle(const OVRAFileHandle& file) {
  // Copying the handle shares the file, which stays alive as long as any handle to it does.
  m_fileHandle = file;
  return OVRA_SUCCESS;
}
OVRAResult OVRADocument::Import(OVRADocument*) { return OVRA_FAILURE; }
OVRAResult OVRADocument::InitializeOptions() { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetOptions(void*& options) const {
  options = nullptr;
  return OVRA_SUCCESS;
}
// `value` is not written, so the failure code is what tells a caller that the option is unknown.
OVRAResult OVRADocument::GetOption(const OVRAString&, OVRAString&) const { return OVRA_FAILURE; }
OVRAResult OVRADocument::ProcessUserOptions() { return OVRA_SUCCESS; }
// Adds nothing to the list; types the caller had already put there stay.
OVRAResult OVRADocument::GetSupportedExportRepTypes(OVRARepTypes&) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetSupportedImportRepTypes(OVRARepTypes&, OVRARepTypes&) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetPreferredExportRepTypes(OVRARepTypes&) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::InitializeRepLinker() { return OVRA_SUCCESS; }
// Only records the unit: the notify flag is ignored, TargetUnitChanged is not called and no data
// is rescaled.
OVRAResult OVRADocument::SetUnit(const OVRAUnit& unit, bool) {
  m_unit = unit;
  return OVRA_SUCCESS;
}
// Gives OVRAUnitUnknown until SetUnit runs or a derived class assigns m_unit.
OVRAResult OVRADocument::GetUnit(OVRAUnit& unit) const {
  unit = m_unit;
  return OVRA_SUCCESS;
}
OVRAResult OVRADocument::SetVisualization(void*) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetVisualization(void*& visualization) const {
  visualization = nullptr;
  return OVRA_SUCCESS;
}
OVRAResult OVRADocument::SetMiscData(void*) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetMiscData(void*& data) const {
  data = nullptr;
  return OVRA_SUCCESS;
}
OVRAResult OVRADocument::GetNativeDocumentCaptive(bool& captive) const {
  captive = false;
  return OVRA_SUCCESS;
}
// The flag is dropped, so GetNativeDocumentCaptive still answers false after a call with true.
OVRAResult OVRADocument::SetNativeDocumentCaptive(bool) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::SetInputDocumentOptions(void*) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::SetInternalOption(const OVRAString&, const OVRAString&) { return OVRA_SUCCESS; }
// A document has to override this to declare itself thread-safe.
bool OVRADocument::IsThreadSafe() const { return false; }
bool OVRADocument::IsImportPartsMPSafe() const { return false; }
OVRAResult OVRADocument::GetGUID(OVRAString&) const { return OVRA_FAILURE; }
OVRAResult OVRADocument::SetRestoreCallbacks(void*) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::UnsetRestoreCallbacks() { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetFileTitle(OVRAString&) const { return OVRA_FAILURE; }
// The matrix is left unwritten, and this fails even after a successful SetWorldOrientation, which
// stores nothing.
OVRAResult OVRADocument::GetWorldOrientation(double*) const { return OVRA_FAILURE; }
OVRAResult OVRADocument::GetFileType(OVRAString&) const { return OVRA_FAILURE; }
OVRAResult OVRADocument::SetWorldOrientation(const double*) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetPartName(OVRAString&) const { return OVRA_FAILURE; }
bool OVRADocument::GetProhibitLoad() const { return false; }
OVRAResult OVRADocument::ProcessAssemblyPMI() { return OVRA_SUCCESS; }
OVRAResult OVRADocument::SetPMIData(void*) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetPMIData(void*& data) const {
  data = nullptr;
  return OVRA_SUCCESS;
}
OVRAResult OVRADocument::SetMappingData(void*) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetMappingData(void*& data) const {
  data = nullptr;
  return OVRA_SUCCESS;
}
OVRAResult OVRADocument::GetReportStatus(int32_t& status) const {
  status = 0;
  return OVRA_SUCCESS;
}
OVRAResult OVRADocument::SetDefinitionIdentifier(const OVRAString&) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::SetIsDocumentOfFeature(bool) { return OVRA_SUCCESS; }
bool OVRADocument::IsDocumentOfFeature() const { return false; }
OVRAResult OVRADocument::SetShiftTranslation(const double*) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetShiftTranslation(double*) const { return OVRA_FAILURE; }
OVRAResult OVRADocument::TargetUnitChanged(const OVRAUnit&) { return OVRA_SUCCESS; }
bool OVRADocument::IsUnitChanged() const { return false; }
OVRAResult OVRADocument::SetExternalDocType(const OVRAString&) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::GetExternalDocType(OVRAString&) const { return OVRA_FAILURE; }
OVRAResult OVRADocument::RemoveBodiesWithIDs(const int64_t*, size_t) { return OVRA_SUCCESS; }
OVRAResult OVRADocument::FinalizeVisualization() { return OVRA_SUCCESS; }
// The pointer is cleared as well, so a caller that ignores the failure does not pick up a stale
// representation.
OVRAResult OVRADocument::GetKorvelExportRep(OVRARepType&, OVRAExportRepresentation*& rep) {
  rep = nullptr;
  return OVRA_FAILURE;
}
OVRAResult OVRADocument::GetKorvelImportRep(OVRARepType&, OVRAImportRepresentation*& rep) {
  rep = nullptr;
  return OVRA_FAILURE;
}
OVRAResult OVRADocument::DoLoadHeader() { return OVRA_FAILURE; }
OVRAResult OVRADocument::DoLoad() { return OVRA_FAILURE; }
OVRAResult OVRADocument::DoPreProcess() { return OVRA_SUCCESS; }
OVRAResult OVRADocument::DoPostProcess() { return OVRA_SUCCESS; }
OVRAResult OVRADocument::DoSave() { return OVRA_FAILURE; }
OVRAResult OVRADocument::ImportFinish() { return OVRA_SUCCESS; }
OVRAResult OVRADocument::DoGetPersistentID(OVRAString&) const { return OVRA_FAILURE; }
OVRAResult OVRADocument::DoGetBoundingBox(double*, double*) { return OVRA_FAILURE; }
OVRAResult OVRADocument::DoGetShiftVector(double*) const { return OVRA_FAILURE; }
OVRAResult OVRADocument::SetTranslationContext(void*) { return OVRA_SUCCESS; }
// Independent of m_unit: after SetUnit with OVRAUnitInch, GetUnit gives inch while this still
// gives millimeter.
OVRAResult OVRADocument::GetDefaultUnit(OVRAUnit& unit) const {
  unit = OVRAUnitMillimeter;
  return OVRA_SUCCESS;
}

OVRAResult OVRADocument::GetFileHandle(OVRAFileHandle& file) const {
  file = m_fileHandle;
  return OVRA_SUCCESS;
}

OVRAResult OVRADocument::GetFileHeader(OVRADocumentInformation*& header) const {
  // The hook is read before the record, so an injected code hides even an existing header.
  const int32_t injected = OVRAHostTesting::Current().getFileHeaderResult;
  if (injected != OVRA_SUCCESS) {
    header = nullptr;
    return injected;
  }
  // The document keeps ownership: callers must not delete the record or use it after the document
  // is gone. Before InitializeFileHeader this is null, yet the call succeeds.
  header = m_fileHeader.get();
  return OVRA_SUCCESS;
}

OVRAResult OVRADocument::InitializeFileHeader() {
  if (OVRAHostTesting::Current().refuseFileHeaderCreation) return OVRA_FAILURE;
  // Repeated calls keep the existing record, so its entries and the pointers already handed out
  // stay valid.
  if (!m_fileHeader) m_fileHeader = std::make_unique<OVRADocumentInformation>();
  return OVRA_SUCCESS;
}

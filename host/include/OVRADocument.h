// The host's document base. Concrete documents override the virtual operations
// they implement; the slot order below is part of the host's binary interface.
#pragma once
#include <cstdint>
#include <memory>

#include "OVRAFile.h"
#include "OVRAHostExport.h"
#include "OVRAReferenceCount.h"
#include "OVRARepType.h"
#include "OVRAResult.h"
#include "OVRAString.h"
#include "OVRAUnit.h"

class OVRADocumentInformation;
class OVRAExportRepresentation;
class OVRAImportRepresentation;

class OVRAVARENTA_API OVRADocument : public OVRAReferenceCount {
public:
  ~OVRADocument() override;

  virtual OVRAResult GetType(OVRAString& type) const;
  virtual OVRAResult GetCADSystemKernelAndToolkitInfo(OVRAString& info) const;
  virtual OVRAResult Initialize();
  virtual OVRAResult Finalize();
  virtual OVRAResult GetNativeDocument(void*& document) const;
  virtual OVRAResult SetNativeDocument(void* document);
  virtual OVRAResult SetFileHandle(const OVRAFileHandle& file);
  virtual OVRAResult Import(OVRADocument* source);
  virtual OVRAResult InitializeOptions();
  virtual OVRAResult GetOptions(void*& options) const;
  virtual OVRAResult GetOption(const OVRAString& name, OVRAString& value) const;
  virtual OVRAResult ProcessUserOptions();
  virtual OVRAResult GetSupportedExportRepTypes(OVRARepTypes& types);
  virtual OVRAResult GetSupportedImportRepTypes(OVRARepTypes& offered, OVRARepTypes& supported);
  virtual OVRAResult GetPreferredExportRepTypes(OVRARepTypes& types);
  virtual OVRAResult InitializeRepLinker();
  virtual OVRAResult SetUnit(const OVRAUnit& unit, bool notify);
  virtual OVRAResult GetUnit(OVRAUnit& unit) const;
  virtual OVRAResult SetVisualization(void* visualization);
  virtual OVRAResult GetVisualization(void*& visualization) const;
  virtual OVRAResult SetMiscData(void* data);
  virtual OVRAResult GetMiscData(void*& data) const;
  virtual OVRAResult GetNativeDocumentCaptive(bool& captive) const;
  virtual OVRAResult SetNativeDocumentCaptive(bool captive);
  virtual OVRAResult SetInputDocumentOptions(void* options);
  virtual OVRAResult SetInternalOption(const OVRAString& name, const OVRAString& value);
  virtual bool IsThreadSafe() const;
  virtual bool IsImportPartsMPSafe() const;
  virtual OVRAResult GetGUID(OVRAString& guid) const;
  virtual OVRAResult SetRestoreCallbacks(void* callbacks);
  virtual OVRAResult UnsetRestoreCallbacks();
  virtual OVRAResult GetFileTitle(OVRAString& title) const;
  virtual OVRAResult GetWorldOrientation(double* matrix) const;
  virtual OVRAResult GetFileType(OVRAString& type) const;
  virtual OVRAResult SetWorldOrientation(const double* matrix);
  virtual OVRAResult GetPartName(OVRAString& name) const;
  virtual bool GetProhibitLoad() const;
  virtual OVRAResult ProcessAssemblyPMI();
  virtual OVRAResult SetPMIData(void* data);
  virtual OVRAResult GetPMIData(void*& data) const;
  virtual OVRAResult SetMappingData(void* data);
  virtual OVRAResult GetMappingData(void*& data) const;
  virtual OVRAResult GetReportStatus(int32_t& status) const;
  virtual OVRAResult SetDefinitionIdentifier(const OVRAString& identifier);
  virtual OVRAResult SetIsDocumentOfFeature(bool isFeature);
  virtual bool IsDocumentOfFeature() const;
  virtual OVRAResult SetShiftTranslation(const double* shift);
  virtual OVRAResult GetShiftTranslation(double* shift) const;
  virtual OVRAResult TargetUnitChanged(const OVRAUnit& unit);
  virtual bool IsUnitChanged() const;
  virtual OVRAResult SetExternalDocType(const OVRAString& type);
  virtual OVRAResult GetExternalDocType(OVRAString& type) const;
  virtual OVRAResult RemoveBodiesWithIDs(const int64_t* ids, size_t count);

protected:
  virtual OVRAResult FinalizeVisualization();

public:
  virtual OVRAResult GetKorvelExportRep(OVRARepType& type, OVRAExportRepresentation*& rep);
  virtual OVRAResult GetKorvelImportRep(OVRARepType& type, OVRAImportRepresentation*& rep);
  virtual OVRAResult DoLoadHeader();
  virtual OVRAResult DoLoad();
  virtual OVRAResult DoPreProcess();
  virtual OVRAResult DoPostProcess();
  virtual OVRAResult DoSave();
  virtual OVRAResult ImportFinish();
  virtual OVRAResult DoGetPersistentID(OVRAString& id) const;

protected:
  // A document may declare a public const query of the same name for its own
  // callers (the glTF document does), hiding this hook from them on purpose:
  // the host keeps reaching this slot. Neither a using-declaration nor an
  // override could keep that, since either would be the better match for a
  // caller holding a non-const document. GCC names this line when it warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
#endif
  virtual OVRAResult DoGetBoundingBox(double* first, double* second);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

public:
  virtual OVRAResult DoGetShiftVector(double* shift) const;
  virtual OVRAResult SetTranslationContext(void* context);
  virtual OVRAResult GetDefaultUnit(OVRAUnit& unit) const;

  // Non-virtual services of the base.
  OVRAResult GetFileHandle(OVRAFileHandle& file) const;
  // Hands out the header record, or null when there is none yet.
  OVRAResult GetFileHeader(OVRADocumentInformation*& header) const;

protected:
  OVRADocument();
  OVRAResult InitializeFileHeader();

  OVRAUnit m_unit = OVRAUnitUnknown;
  OVRAFileHandle m_fileHandle;
  bool m_isReadDocument = false;   // first flag a concrete document sets
  bool m_isWriteDocument = false;  // second flag a concrete document sets

private:
  std::unique_ptr<OVRADocumentInformation> m_fileHeader;
};

// The host document that stands for one glTF file to be written.
#pragma once
#include <memory>
#include <string>

#include <OVRADocument.h>

#include "OVRAGLTFExport.h"
#include "OVRAGLTFImportData.h"
#include "OVRAGLTFModel.h"

class OVRAGLTF_EXPORT OVRAGLTFDocument : public OVRADocument {
public:
  // The flags go to the base's first and second document flag; the write
  // factory passes false, true. The unit starts as 7.
  OVRAGLTFDocument(bool firstFlag, bool secondFlag);
  OVRAGLTFDocument(const OVRAGLTFDocument&) = delete;
  OVRAGLTFDocument& operator=(const OVRAGLTFDocument&) = delete;

  // --- Operations of the host's document ---------------------------------
  ~OVRAGLTFDocument() override;
  // "GLTF".
  OVRAResult GetType(OVRAString& type) const override;
  OVRAResult Initialize() override;
  OVRAResult GetSupportedExportRepTypes(OVRARepTypes& types) override;
  OVRAResult GetSupportedImportRepTypes(OVRARepTypes& offered, OVRARepTypes& supported) override;
  OVRAResult GetPreferredExportRepTypes(OVRARepTypes& types) override;
  bool IsThreadSafe() const override;

protected:
  OVRAResult FinalizeVisualization() override;

public:
  OVRAResult GetKorvelExportRep(OVRARepType& type, OVRAExportRepresentation*& rep) override;
  OVRAResult GetKorvelImportRep(OVRARepType& type, OVRAImportRepresentation*& rep) override;
  // 0x100000d when the file's path cannot be obtained or the file is missing,
  // 0x1000016 when its last extension is neither GLTF nor GLB, otherwise the
  // result of UpdateFileHeaderInfo.
  OVRAResult DoLoadHeader() override;
  OVRAResult DoLoad() override;
  // Writes the import data's model to the document's path as one file. On
  // failure (0x1000001) errno tells why: as the failing system call set it
  // (ENOENT, ENOTDIR, EACCES, EROFS, ENOSPC, EDQUOT, ENAMETOOLONG, EIO...);
  // EISDIR for a folder at the target; EACCES for a link of another user
  // into what that user does not own; EAGAIN when the target changed while
  // it was opened; EEXIST when, after the rename, a link or another user's
  // file stands at the target instead of the one written; EFBIG for a model past the 32-bit lengths of the writer or
  // a GLB; EINVAL for one holding what the file cannot carry (a NaN, values
  // nested too deeply, an image too large for its encoder, an integer
  // accessor's bound outside int); EILSEQ for a
  // path not convertible to UTF-8. On success errno is unspecified.
  OVRAResult DoSave() override;
  // After a DoSave that failed while writing an existing file in place and
  // could not put the file's old bytes back: the path of the copy that holds
  // them. Empty after any other save, and before the first.
  OVRAResult GetOldContentCopy(OVRAString& path) const;

  // The document's own bounding box query, after every operation of the base.
  // Writes the stored points only when SetBoundingBox has run. It hides the
  // base's protected non-const hook of the same name on purpose: that one stays
  // the base's, and callers of the document reach only this one. Clang names
  // this line when it warns of the hiding, GCC the base's (see there).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
  virtual OVRAResult DoGetBoundingBox(double* first, double* second) const;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

  // --- Header information -------------------------------------------------
  // Stores modification date, file name, document type, version and units in
  // the base's header record, then sets the unit to 7.
  OVRAResult UpdateFileHeaderInfo();

  // --- Accessors for the converter; none validates its input ---------------
  // Copies three values from each pointer; the points are kept as given.
  OVRAResult SetBoundingBox(const double* first, const double* second);
  OVRAResult SetImportData(std::shared_ptr<importData>& data);
  OVRAResult GetImportData(std::shared_ptr<importData>& data);
  OVRAResult SetCurrentParentMaterial(std::shared_ptr<ovraglTF::Material>& material);
  OVRAResult GetCurrentParentMaterial(std::shared_ptr<ovraglTF::Material>& material);
  OVRAResult SetSceneRootNode(int node);
  OVRAResult GetSceneRootNode(int& node);

private:
  double m_boundingBoxFirst[3];
  double m_boundingBoxSecond[3];
  bool m_boundingBoxSet = false;
  std::shared_ptr<importData> m_importData;
  std::shared_ptr<ovraglTF::Material> m_currentParentMaterial;
  int m_sceneRootNode = -1;
  std::string m_oldContentCopy;  // UTF-8
};

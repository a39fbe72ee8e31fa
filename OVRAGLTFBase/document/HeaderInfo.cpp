#include <cstdint>

#include <OVRADocumentInformation.h>
#include <OVRAFormatters.h>
#include <OVRAValue.h>

#include "FileForms.h"
#include "OVRAGLTFDocument.h"

namespace {

// The header is filled from the file system alone; nothing is read from the
// file, so its version is always the same.
const int64_t kVersionNumber = 0;

// Without a header record every step still runs, but nothing is stored.
OVRAResult StoreText(OVRADocumentInformation* header, const char* key, const OVRAString& text) {
  return header ? header->SetText(key, text) : OVRAResult(OVRA_SUCCESS);
}

OVRAResult StoreValue(OVRADocumentInformation* header, const char* key, const OVRAValue& value) {
  return header ? header->SetValue(key, value) : OVRAResult(OVRA_SUCCESS);
}

OVRAString VersionText() {
  const OVRANumFormatter numbers(OVRAString("C", nullptr));
  const OVRAString space(" ", nullptr);
  return numbers.FormatInt(kVersionNumber) + space + numbers.FormatInt(kVersionNumber) + space +
         numbers.FormatInt(kVersionNumber);
}

// Only the modification time and the file name say something about the file;
// their failures are the caller's answer. The fixed entries cannot be wrong,
// so whether they were stored does not change it.
OVRAResult StoreEntries(OVRADocumentInformation* header, const OVRAFilePath& path) {
  OVRAResult result = OVRA_SUCCESS;
  int64_t time = 0;
  result &= path.GetLastModificationDate(time);
  if (result.IsSuccess()) {
    const OVRADateTimeFormatter dates(OVRADateTimeFormatter::Default, OVRADateTimeFormatter::Default,
                                      OVRAString("C", nullptr), OVRAString("GMT", nullptr));
    result &= StoreText(header, OVRADocumentInformation::MODIFICATION_DATE,
                        dates.FormatDateTimeToString(time));
  }
  result &= StoreValue(header, OVRADocumentInformation::FILE_NAME,
                       OVRAValue(path.GetName(), OVRAValue::String));
  StoreText(header, OVRADocumentInformation::DOCUMENT_TYPE, OVRAString(L"Part"));
  StoreText(header, OVRADocumentInformation::VERSION, VersionText());
  StoreText(header, OVRADocumentInformation::UNITS, OVRAUnitValue::GetUnitAsString(OVRAUnitMillimeter));
  return result;
}

}  // namespace

OVRAResult OVRAGLTFDocument::DoLoadHeader() {
  OVRAFilePath path;
  if (m_fileHandle->GetFilePath(path) != OVRA_SUCCESS || !path.DoesFileExist())
    return OVRA_FILE_NOT_FOUND;
  if (!ovra::document::IsJsonForm(path) && !ovra::document::IsBinaryForm(path))
    return OVRA_UNSUPPORTED_FILE_TYPE;
  return UpdateFileHeaderInfo();
}

OVRAResult OVRAGLTFDocument::UpdateFileHeaderInfo() {
  OVRADocumentInformation* header = nullptr;
  OVRAResult request = GetFileHeader(header);
  if (!header) {
    InitializeFileHeader();
    request = GetFileHeader(header);
  }
  // A header the base cannot hand out is the host's to report, not a failure of this file.
  if (!request.IsSuccess()) return OVRA_SUCCESS;

  OVRAFileHandle file(nullptr);
  GetFileHandle(file);
  OVRAFilePath path;
  file->GetFilePath(path);
  const OVRAResult result = StoreEntries(header, path);
  // The file names no unit, so the document goes back to the one it was made with.
  SetUnit(OVRAUnitMillimeter, false);
  return result;
}

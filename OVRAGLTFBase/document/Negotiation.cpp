#include "OVRAGLTFDocument.h"

// Not built yet: every operation fails.
OVRAResult OVRAGLTFDocument::GetSupportedExportRepTypes(OVRARepTypes&) { return OVRA_FAILURE; }
OVRAResult OVRAGLTFDocument::GetSupportedImportRepTypes(OVRARepTypes&, OVRARepTypes&) { return OVRA_FAILURE; }
OVRAResult OVRAGLTFDocument::GetPreferredExportRepTypes(OVRARepTypes&) { return OVRA_FAILURE; }
OVRAResult OVRAGLTFDocument::GetKorvelExportRep(OVRARepType&, OVRAExportRepresentation*& rep) {
  rep = nullptr;
  return OVRA_FAILURE;
}
OVRAResult OVRAGLTFDocument::GetKorvelImportRep(OVRARepType&, OVRAImportRepresentation*& rep) {
  rep = nullptr;
  return OVRA_FAILURE;
}

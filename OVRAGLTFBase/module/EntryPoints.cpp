#include <new>

#include "OVRAGLTFDocument.h"
#include "OVRAGLTFEntryPoints.h"
#include "OVRAGLTFOptionDoc.h"

int32_t OVRAGLTFLoader() {
  OVRAGLTFOptionDoc::Init();
  return OVRA_SUCCESS;
}

int32_t OVRAGLTFUnloader() { return OVRA_SUCCESS; }

int32_t OVRAGLTFCreateReadDocument(OVRADocument*&) { return OVRA_NO_DOCUMENT; }

int32_t OVRAGLTFCreateWriteDocument(OVRADocument*& document) {
  // A C entry point must not let an exception reach the host; a new expression
  // already releases the storage when the constructor throws.
  OVRAGLTFDocument* created = nullptr;
  try {
    created = new (std::nothrow) OVRAGLTFDocument(false, true);
  } catch (...) {
    created = nullptr;
  }
  document = created;
  return document ? OVRA_SUCCESS : OVRA_NO_DOCUMENT;
}

int32_t VELMORAN_KOBA2_INTERNAL_OVRAGLTFBase() { return 1; }

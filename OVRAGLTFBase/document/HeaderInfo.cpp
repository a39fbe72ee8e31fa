#include "OVRAGLTFDocument.h"

// Not built yet: both operations fail.
OVRAResult OVRAGLTFDocument::DoLoadHeader() { return OVRA_FAILURE; }
OVRAResult OVRAGLTFDocument::UpdateFileHeaderInfo() { return OVRA_FAILURE; }

#include "OVRAGLTFDocument.h"

// Not built yet: saving fails.
OVRAResult OVRAGLTFDocument::DoSave() { return OVRA_FAILURE; }

// The module's C entry points, found by the host by name.
#pragma once
#include <cstdint>

#include "OVRAGLTFExport.h"

class OVRADocument;

extern "C" {
// Runs the option hook; returns 0.
OVRAGLTF_EXPORT int32_t OVRAGLTFLoader();
// Returns 0.
OVRAGLTF_EXPORT int32_t OVRAGLTFUnloader();
// The module writes glTF only: returns 0x1000002 and leaves `document` untouched.
OVRAGLTF_EXPORT int32_t OVRAGLTFCreateReadDocument(OVRADocument*& document);
// Stores a new write document (owned by the caller, released through its
// reference counting) and returns 0; stores null and returns 0x1000002 when none
// can be created.
OVRAGLTF_EXPORT int32_t OVRAGLTFCreateWriteDocument(OVRADocument*& document);
// Marker; returns 1.
OVRAGLTF_EXPORT int32_t VELMORAN_KOBA2_INTERNAL_OVRAGLTFBase();
}

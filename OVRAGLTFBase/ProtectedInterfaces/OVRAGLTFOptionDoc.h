// The module's option hook. The module defines no options.
#pragma once
#include "OVRAGLTFExport.h"

class OVRAGLTF_EXPORT OVRAGLTFOptionDoc {
public:
  OVRAGLTFOptionDoc() = default;
  // Both assignments leave the object as it is.
  OVRAGLTFOptionDoc& operator=(const OVRAGLTFOptionDoc& other);
  OVRAGLTFOptionDoc& operator=(OVRAGLTFOptionDoc&& other);

  // Does nothing.
  static void Init();
};

// Representation objects and the loader that obtains them by library and factory name.
#pragma once
#include "OVRAHostExport.h"
#include "OVRAReferenceCount.h"
#include "OVRARepType.h"
#include "OVRAResult.h"

class OVRADocument;

class OVRAVARENTA_API OVRARepresentation : public OVRAReferenceCount {
public:
  // Factory exported by a representation library, looked up by name.
  using Factory = OVRAResult (*)(OVRADocument* document, OVRARepType& type, bool flag,
                                 OVRARepresentation*& representation);

  // Opens lib<library>.so (<library>.dll on Windows), finds `factory` in it and
  // lets it make the object.
  // Fails with OVRA_FAILURE when the library or the factory is missing.
  static OVRAResult LoadRepresentation(const char* library, const char* factory,
                                       OVRADocument* document, OVRARepresentation*& representation,
                                       OVRARepType& type, bool flag);
};

class OVRAVARENTA_API OVRAExportRepresentation : public OVRARepresentation {};
class OVRAVARENTA_API OVRAImportRepresentation : public OVRARepresentation {};

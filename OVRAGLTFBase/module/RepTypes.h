// The representation types the module knows by name; built at library load.
#pragma once
#include <OVRARepType.h>

namespace OVRAGLTFRepTypes {

extern const OVRARepType Assembly;
extern const OVRARepType BRep;
extern const OVRARepType DocumentFeature;
extern const OVRARepType Geometry;
extern const OVRARepType Header;
extern const OVRARepType HyperVisu;
extern const OVRARepType Manufacturing;
extern const OVRARepType Mesh;
extern const OVRARepType PMI;
extern const OVRARepType ProceduralBody;
extern const OVRARepType Visualization;

}  // namespace OVRAGLTFRepTypes

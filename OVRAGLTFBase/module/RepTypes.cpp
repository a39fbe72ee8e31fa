#include "module/RepTypes.h"

// The host matches types by these exact names. Only Header, Visualization and
// Assembly take part in negotiation; the others name the host's remaining kinds.
namespace OVRAGLTFRepTypes {

const OVRARepType Assembly("Assembly");
const OVRARepType BRep("BRep");
const OVRARepType DocumentFeature("DocumentFeature");
const OVRARepType Geometry("Geometry");
const OVRARepType Header("Header");
const OVRARepType HyperVisu("HyperVisu");
const OVRARepType Manufacturing("Manufacturing");
const OVRARepType Mesh("Mesh");
const OVRARepType PMI("PMI");
const OVRARepType ProceduralBody("ProceduralBody");
const OVRARepType Visualization("Visualization");

}  // namespace OVRAGLTFRepTypes

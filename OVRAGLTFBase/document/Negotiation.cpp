#include <OVRARepresentation.h>

#include "OVRAGLTFDocument.h"
#include "module/RepTypes.h"

namespace {

// Where the host's loader finds the object for one representation type.
struct Source {
  const OVRARepType& type;
  const char* library;
  const char* factory;
  bool flag;
};

const Source kExportSources[] = {
    {OVRAGLTFRepTypes::Header, "OVRADefaultHeaderExporter", "OVRACreateDefaultHeaderExporter", true},
    {OVRAGLTFRepTypes::Visualization, "OVRAGLTFVisualization", "OVRACreateGLTFVisualizationExporter", true},
};

const Source kImportSources[] = {
    {OVRAGLTFRepTypes::Visualization, "OVRAGLTFVisualization", "OVRACreateGLTFVisualizationImporter", false},
    {OVRAGLTFRepTypes::Assembly, "OVRAGLTFVisualization", "OVRACreateGLTFAssemblyVisuImporter", false},
};

// Asks the loader for the first source whose type equals the caller's, handing
// it the caller's own type object. The object goes to the caller untouched: the
// document neither keeps nor releases it. The libraries make export objects for
// export factories and import objects for import factories.
template <typename Representation, size_t N>
OVRAResult Load(const Source (&sources)[N], OVRADocument* document, OVRARepType& type,
                Representation*& rep) {
  rep = nullptr;
  for (const Source& source : sources) {
    if (!(type == source.type)) continue;
    OVRARepresentation* loaded = nullptr;
    const OVRAResult result = OVRARepresentation::LoadRepresentation(
        source.library, source.factory, document, loaded, type, source.flag);
    rep = static_cast<Representation*>(loaded);
    return result;
  }
  return OVRA_FAILURE;
}

}  // namespace

// The set is the host's: it is added to, never cleared, and a type it already
// holds is not an error of ours, so the results of Add are not reported.
OVRAResult OVRAGLTFDocument::GetSupportedExportRepTypes(OVRARepTypes& types) {
  types.Add(OVRAGLTFRepTypes::Header);
  types.Add(OVRAGLTFRepTypes::Visualization);
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::GetSupportedImportRepTypes(OVRARepTypes& offered, OVRARepTypes& supported) {
  for (const OVRARepType* type : {&OVRAGLTFRepTypes::Visualization, &OVRAGLTFRepTypes::Assembly})
    if (offered.DoesContain(*type)) supported.Add(*type);
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::GetPreferredExportRepTypes(OVRARepTypes& types) {
  types.Add(OVRAGLTFRepTypes::Visualization);
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::GetKorvelExportRep(OVRARepType& type, OVRAExportRepresentation*& rep) {
  return Load(kExportSources, this, type, rep);
}

OVRAResult OVRAGLTFDocument::GetKorvelImportRep(OVRARepType& type, OVRAImportRepresentation*& rep) {
  return Load(kImportSources, this, type, rep);
}

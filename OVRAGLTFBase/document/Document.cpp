/*
 * Keeps what a converter hands over for one glTF file: import data, current parent material, scene
 * root node and bounding box. Setters and getters share the records through their pointers instead
 * of copying them, so what is added to the model after SetImportData still shows through the
 * document. Host operations with nothing to do here just report success.
 */
#include "OVRAGLTFDocument.h"

OVRAGLTFDocument::OVRAGLTFDocument(bool firstFlag, bool secondFlag) {
  // The base owns these members, so they are assigned in the body; a derived initialiser list
  // cannot name them.
  m_isReadDocument = firstFlag;
  m_isWriteDocument = secondFlag;
  m_unit = OVRAUnitMillimeter;
}

OVRAGLTFDocument::~OVRAGLTFDocument() {
  // The material goes before the import data, the base after both.
  m_currentParentMaterial.reset();
  m_importData.reset();
}

OVRAResult OVRAGLTFDocument::GetType(OVRAString& type) const {
  type = OVRAString(L"GLTF");
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::Initialize() { return OVRA_SUCCESS; }
OVRAResult OVRAGLTFDocument::DoLoad() { return OVRA_SUCCESS; }
OVRAResult OVRAGLTFDocument::FinalizeVisualization() { return OVRA_SUCCESS; }
bool OVRAGLTFDocument::IsThreadSafe() const { return true; }

OVRAResult OVRAGLTFDocument::SetBoundingBox(const double* first, const double* second) {
  for (int i = 0; i < 3; ++i) {
    m_boundingBoxFirst[i] = first[i];
    m_boundingBoxSecond[i] = second[i];
  }
  m_boundingBoxSet = true;
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::DoGetBoundingBox(double* first, double* second) const {
  // With no box stored the call still succeeds and leaves the caller's six values as they were, so
  // success alone does not prove that a box exists.
  if (!m_boundingBoxSet) return OVRA_SUCCESS;
  for (int i = 0; i < 3; ++i) {
    first[i] = m_boundingBoxFirst[i];
    second[i] = m_boundingBoxSecond[i];
  }
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::SetImportData(std::shared_ptr<importData>& data) {
  m_importData = data;
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::GetImportData(std::shared_ptr<importData>& data) {
  data = m_importData;
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::SetCurrentParentMaterial(std::shared_ptr<ovraglTF::Material>& material) {
  m_currentParentMaterial = material;
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::GetCurrentParentMaterial(std::shared_ptr<ovraglTF::Material>& material) {
  material = m_currentParentMaterial;
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::SetSceneRootNode(int node) {
  m_sceneRootNode = node;
  return OVRA_SUCCESS;
}

OVRAResult OVRAGLTFDocument::GetSceneRootNode(int& node) {
  node = m_sceneRootNode;
  return OVRA_SUCCESS;
}

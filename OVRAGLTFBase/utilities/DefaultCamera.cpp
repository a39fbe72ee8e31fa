// The camera that empty leaf nodes share.
#include "OVRAGLTFUtilities.h"
#include "utilities/Building.h"

namespace {

ovraglTF::Camera DefaultCamera() {
  ovraglTF::Camera camera;
  camera.type = "orthographic";
  camera.orthographic.xmag = 1.0;
  camera.orthographic.ymag = 1.0;
  camera.orthographic.zfar = 1000.0;
  // -0.0 with its sign bit set, not +0.0: saved files show "znear": -0.0.
  camera.orthographic.znear = -0.0;
  return camera;
}

}  // namespace

void OVRAGLTFUtilities::NoMeshInsertCamera(std::shared_ptr<importData>& data, int node) {
  ovraglTF::Model* model = ovra::utilities::ModelOf(data);
  ovraglTF::Node* target = model ? ovra::utilities::NodeAt(*model, node) : nullptr;
  // Only -1 means no mesh; a node with children is no leaf.
  if (!target || target->mesh != -1 || !target->children.empty()) return;
  if (data->cameraCount > 0) {
    target->camera = 0;
    return;
  }
  ovraglTF::Camera camera = DefaultCamera();
  Add(data, camera, node);
}

// The shared model-building record that a converter creates and hands to a document.
#pragma once
#include <memory>

#include "OVRAGLTFModel.h"

// Each count is the number of records of its kind in `model`, which is also the
// index the next record of that kind receives. Whoever creates the record sets
// `model` and the counts (all 0 for an empty model); the module never creates one.
struct importData {
  std::shared_ptr<ovraglTF::Model> model;
  int bufferCount = 0;
  int bufferViewCount = 0;
  int accessorCount = 0;
  int nodeCount = 0;
  int meshCount = 0;
  int cameraCount = 0;
  int materialCount = 0;
  int textureCount = 0;
  int samplerCount = 0;
  int imageCount = 0;
};

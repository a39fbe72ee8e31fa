// Building the model of an importData, record by record.
//
// Every function takes the shared pointer that holds the importData first. Each
// Add consumes its record: the record is moved into the model, so the caller's
// object keeps its numbers and flags but loses its texts, lists, maps and
// extras. The returned index is the kind's count on entry, and the count
// advances by one. A node index that names no node touches no node; the record
// is still appended. Without a model, or when the count has reached the
// largest int, an Add appends nothing and returns -1.
#pragma once
#include <memory>
#include <string>

#include "OVRAGLTFExport.h"
#include "OVRAGLTFImportData.h"
#include "OVRAGLTFModel.h"

class OVRAGLTF_EXPORT OVRAGLTFUtilities {
public:
  OVRAGLTFUtilities() = delete;
  // Both assignments leave the object as it is.
  OVRAGLTFUtilities& operator=(const OVRAGLTFUtilities& other);
  OVRAGLTFUtilities& operator=(OVRAGLTFUtilities&& other);

  static int Add(std::shared_ptr<importData>& data, ovraglTF::Accessor& accessor);
  static int Add(std::shared_ptr<importData>& data, ovraglTF::Buffer& buffer);
  static int Add(std::shared_ptr<importData>& data, ovraglTF::BufferView& bufferView);
  // The node's camera becomes the new index.
  static int Add(std::shared_ptr<importData>& data, ovraglTF::Camera& camera, int node);
  static int Add(std::shared_ptr<importData>& data, ovraglTF::Image& image);
  // Unless node is -1, the node's material becomes the new index. alphaMode
  // becomes "BLEND" and doubleSided false when the base colour's alpha is below
  // 0.999, otherwise "OPAQUE" and true (also for NaN and for a base colour of
  // fewer than four entries); both are always replaced.
  static int Add(std::shared_ptr<importData>& data, ovraglTF::Material& material, int node);
  // A mesh whose material is -1 takes the node's; the node's mesh becomes the new index.
  static int Add(std::shared_ptr<importData>& data, ovraglTF::Mesh& mesh, int node);
  static int Add(std::shared_ptr<importData>& data, ovraglTF::Sampler& sampler);
  static int Add(std::shared_ptr<importData>& data, ovraglTF::Texture& texture);

  // Appends the node. A negative parent makes it a root of the first scene (if
  // the model has one); an existing parent other than the node itself gets it
  // as its last child, and a node whose material is -1 takes the parent's.
  // Otherwise the node stays unwired.
  static int Add(std::shared_ptr<importData>& data, ovraglTF::Node& node, int parent);
  // Sets the node's local transform from 16 values in glTF's column-major order,
  // each widened exactly to double; the matrix is made 16 entries long first.
  // Returns `node` unchanged; a null `matrix` changes nothing.
  static int Add(std::shared_ptr<importData>& data, const float* matrix, int node);
  // Appends `node` as a copy of the source node's subtree under `parent`, as the
  // subtree stands when the call begins. The copy takes the source's mesh,
  // name, matrix and camera and keeps the rest of `node`; copies below it are
  // fresh nodes. Indices are handed out in pre-order. Child indices that name
  // no node are skipped, and a node met again below itself is not followed.
  // Returns the copy's index, or -1 with nothing appended when the source or
  // the parent names no node or the subtree does not fit below the largest int.
  static int Clone(std::shared_ptr<importData>& data, ovraglTF::Node& node, int source, int parent);

  // Replaces the node's extras by an object with the single text member
  // name: value. A negative node index does nothing.
  static void AddExtras(std::shared_ptr<importData>& data, int node, std::string value,
                        std::string name);

  // Gives a node without mesh (-1) and children camera 0, adding a default
  // orthographic camera first when cameraCount is 0. Other nodes are left alone.
  static void NoMeshInsertCamera(std::shared_ptr<importData>& data, int node);
};

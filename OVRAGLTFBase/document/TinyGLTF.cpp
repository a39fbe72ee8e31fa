// The module's one copy of the glTF library's implementation, compiled with the
// module's hidden visibility so that no other copy in the process can interpose,
// and the scene writer that drives the library's serialisers over the module's
// model.
// The declarations first: the library's header guards only them, not its implementation.
#include "SceneWriter.h"

#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>

namespace tinygltf {
namespace {

// The module's Node and Mesh extend the library's; serialising each through
// its library part writes exactly what the library writes and leaves the
// module's own fields out.
template <class Record, class Part>
void SerializeList(const std::vector<Record>& records, void (*serialize)(const Part&, json&),
                   const char* key, json& output) {
  if (records.empty()) return;
  json list;
  JsonReserveArray(list, records.size());
  for (const Record& record : records) {
    json object;
    serialize(record, object);
    JsonPushBack(list, std::move(object));
  }
  JsonAddMember(output, key, std::move(list));
}

// The library writes a record with nothing set (a bare node or scene) as null,
// which glTF and strict readers refuse; glTF's form of it is an empty object.
// Only the record lists: a null in the model's own extras stays null.
void WriteEmptyRecordsAsObjects(json& output) {
  static const char* const kRecordLists[] = {"accessors", "animations", "buffers", "bufferViews", "cameras",
                                             "images",    "materials",  "meshes",  "nodes",       "samplers",
                                             "scenes",    "skins",      "textures"};
  for (const char* key : kRecordLists) {
    const auto list = output.find(key);
    if (list == output.end() || !list->is_array()) continue;
    for (json& record : *list)
      if (record.is_null()) record = json::object();
  }
}

}  // namespace
}  // namespace tinygltf

namespace gltfsave {

// The steps of the library's TinyGLTF::WriteGltfSceneToStream, with nodes and
// meshes read in place from the module's lists, which the library's model
// does not have. The JSON library keeps members sorted, so where they are
// added does not change the text.
bool WriteScene(const ovraglTF::Model& model, std::ostream& stream, bool prettyPrint, bool writeBinary,
                tinygltf::WriteImageDataFunction writeImage) {
  using namespace tinygltf;
  JsonDocument output;
  SerializeGltfModel(&model, output);
  SerializeList(model.meshes, SerializeGltfMesh, "meshes", output);
  SerializeList(model.nodes, SerializeGltfNode, "nodes", output);

  std::vector<unsigned char> binBuffer;
  if (!model.buffers.empty()) {
    json buffers;
    JsonReserveArray(buffers, model.buffers.size());
    for (size_t i = 0; i < model.buffers.size(); ++i) {
      json buffer;
      if (writeBinary && i == 0 && model.buffers[i].uri.empty())
        SerializeGltfBufferBin(model.buffers[i], buffer, binBuffer);
      else
        SerializeGltfBuffer(model.buffers[i], buffer);
      JsonPushBack(buffers, std::move(buffer));
    }
    JsonAddMember(output, "buffers", std::move(buffers));
  }

  if (!model.images.empty()) {
    json images;
    JsonReserveArray(images, model.images.size());
    for (size_t i = 0; i < model.images.size(); ++i) {
      json image;
      std::string baseDir;  // unused: every image is embedded
      std::string uri;
      UpdateImageObject(model.images[i], baseDir, int(i), /*embedImages=*/true, &writeImage, &uri,
                        /*user_data=*/nullptr);
      SerializeGltfImage(model.images[i], uri, image);
      JsonPushBack(images, std::move(image));
    }
    JsonAddMember(output, "images", std::move(images));
  }

  WriteEmptyRecordsAsObjects(output);
  if (writeBinary) return WriteBinaryGltfStream(stream, JsonToString(output), binBuffer);
  return WriteGltfStream(stream, JsonToString(output, prettyPrint ? 2 : -1));
}

}  // namespace gltfsave

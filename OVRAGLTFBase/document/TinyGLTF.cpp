// The module's one copy of the glTF library's implementation, compiled with the
// module's hidden visibility so that no other copy in the process can interpose,
// and the save's door into its serialisers (GltfLibrary.h).
// The declarations first: the library's header guards only them, not its implementation.
#include "GltfLibrary.h"

#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>

namespace ovra::document::library {

Json SerializeModel(const tinygltf::Model& model) {
  Json output;
  tinygltf::SerializeGltfModel(&model, output);
  return output;
}

Json SerializeNode(const tinygltf::Node& node) {
  Json output;
  tinygltf::SerializeGltfNode(node, output);
  return output;
}

Json SerializeMesh(const tinygltf::Mesh& mesh) {
  Json output;
  tinygltf::SerializeGltfMesh(mesh, output);
  return output;
}

Json SerializeBufferWithoutData(const tinygltf::Buffer& buffer) {
  tinygltf::Buffer described;  // all that the serialiser reads but the data
  described.name = buffer.name;
  described.extras = buffer.extras;
  Json output;
  tinygltf::SerializeGltfBuffer(described, output);
  tinygltf::SerializeNumberProperty("byteLength", buffer.data.size(), output);
  return output;
}

Json SerializeImage(const tinygltf::Image& image, int index, ImageWriter writer, void* context) {
  std::string baseDir;  // unused: every image is embedded
  std::string uri;
  tinygltf::UpdateImageObject(image, baseDir, index, /*embedImages=*/true, &writer, &uri, context);
  Json output;
  tinygltf::SerializeGltfImage(image, uri, output);
  return output;
}

std::string ExtensionOfMimeType(const std::string& mimeType) { return tinygltf::MimeToExt(mimeType); }

// As WriteImageData encodes, without its base64 text.
bool EncodeImage(const tinygltf::Image& image, const std::string& extension, std::vector<unsigned char>& bytes,
                 std::string& uriPrefix) {
  const unsigned char* pixels = image.image.data();
  bool encoded = false;
  if (extension == "png") {
    encoded = image.bits == 8 && image.pixel_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
              stbi_write_png_to_func(tinygltf::WriteToMemory_stbi, &bytes, image.width, image.height,
                                     image.component, pixels, 0);
    uriPrefix = "data:image/png;base64,";
  } else if (extension == "jpg") {
    encoded = stbi_write_jpg_to_func(tinygltf::WriteToMemory_stbi, &bytes, image.width, image.height,
                                     image.component, pixels, 100);
    uriPrefix = "data:image/jpeg;base64,";
  } else if (extension == "bmp") {
    encoded = stbi_write_bmp_to_func(tinygltf::WriteToMemory_stbi, &bytes, image.width, image.height,
                                     image.component, pixels);
    uriPrefix = "data:image/bmp;base64,";
  }
  return encoded;
}

}  // namespace ovra::document::library

// The module's one copy of the glTF library's implementation, compiled with the
// module's hidden visibility so that no other copy in the process can interpose,
// and the save's door into its serialisers (GltfLibrary.h).
// The declarations first: the library's header guards only them, not its implementation.
#include "GltfLibrary.h"

#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>

namespace ovra::writer::library {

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

namespace {

struct Offer {
  ImageWriter writer;
  void* context;
};

// The library's image writer callback, forwarding to the save's; 2.9 added the
// file-system and URI callbacks, of no use to an embedded image.
#if OVRA_TINYGLTF_RELEASE >= 20900
bool OfferImage(const std::string* /*basePath*/, const std::string* fileName, const tinygltf::Image* image,
                bool /*embedImages*/, const tinygltf::FsCallbacks* /*files*/, const tinygltf::URICallbacks* /*uris*/,
                std::string* uri, void* offer) {
#else
bool OfferImage(const std::string* /*basePath*/, const std::string* fileName, const tinygltf::Image* image,
                bool /*embedImages*/, std::string* uri, void* offer) {
#endif
  const Offer& to = *static_cast<const Offer*>(offer);
  return to.writer(*fileName, *image, *uri, to.context);
}

#if OVRA_TINYGLTF_RELEASE >= 20900
// A uri's last path component names the file as it stands, as in 2.7.0.
bool KeepUri(const std::string& uri, std::string* fileName, void* /*context*/) {
  *fileName = uri;
  return true;
}
#endif

// The uri the library's scene writer gives the image: the writer's, or the
// image's own when the writer returns false.
std::string OfferedUri(const tinygltf::Image& image, int index, Offer& offer) {
  std::string baseDir;  // unused: every image is embedded
  std::string uri;
#if OVRA_TINYGLTF_RELEASE >= 20900
  const tinygltf::URICallbacks uris{nullptr, KeepUri, nullptr};
  // 2.9 reports a refused image as a failure, on which its scene writer writes
  // no file at all; the save writes the image with its own uri, as 2.7.0 did.
  if (!tinygltf::UpdateImageObject(image, baseDir, index, /*embedImages=*/true, /*fs_cb=*/nullptr, &uris,
                                   OfferImage, &offer, &uri))
    uri = image.uri;
#else
  tinygltf::WriteImageDataFunction writer = OfferImage;
  tinygltf::UpdateImageObject(image, baseDir, index, /*embedImages=*/true, &writer, &uri, &offer);
#endif
  return uri;
}

}  // namespace

Json SerializeImage(const tinygltf::Image& image, int index, ImageWriter writer, void* context) {
  Offer offer{writer, context};
  Json output;
  tinygltf::SerializeGltfImage(image, OfferedUri(image, index, offer), output);
  return output;
}

std::string ExtensionOfMimeType(const std::string& mimeType) { return tinygltf::MimeToExt(mimeType); }

// As WriteImageData encodes, without its base64 text; its rule for PNG pixels
// is checked before, with the rest of what IsEncodable asks.
bool EncodeImage(const tinygltf::Image& image, const std::string& extension, std::vector<unsigned char>& bytes,
                 std::string& uriPrefix) {
  const unsigned char* pixels = image.image.data();
  bool encoded = false;
  if (extension == "png") {
    encoded = stbi_write_png_to_func(tinygltf::WriteToMemory_stbi, &bytes, image.width, image.height,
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

}  // namespace ovra::writer::library

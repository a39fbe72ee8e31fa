// The save's one door into the glTF library's implementation: the serialisers
// that its scene writer uses, which the library declares only inside its
// implementation (TinyGLTF.cpp compiles it and defines these functions).
//
// Relied on, from tinygltf 2.7.0 and 2.9.5 (cmake/GltfLibraryRelease.cmake
// refuses any other release), alike in both but where this file says:
// - SerializeGltfModel: every record list and member but buffers and images,
//   each in the library's order of members and values;
// - SerializeGltfNode, SerializeGltfMesh: one node or mesh;
// - SerializeGltfBuffer, SerializeNumberProperty: "byteLength", a data URI
//   "uri", "name" and "extras", read from the buffer's data, name and extras
//   only;
// - MimeToExt: the extension that picks the encoder of an image without uri;
// - UpdateImageObject: the file name whose extension picks an image's encoder,
//   handed to an image writer callback, whose parameters differ between the
//   releases (TinyGLTF.cpp adapts them); the uri's last path component taken
//   as it stands, not percent-decoded as 2.9 does by default; SerializeGltfImage:
//   the image's object for the uri that callback returned, or for the image's
//   own uri when it returned false;
// - WriteImageData's encoders, stb_image_write's PNG, JPEG (quality 100) and
//   BMP writers, with its WriteToMemory_stbi, and its rule for PNG pixels;
// - the library's JSON type, nlohmann::json, whose dump is the file's text.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "OVRAGLTFModel.h"

namespace ovra::writer::library {

using Json = nlohmann::json;

// The image writer that SerializeImage offers an image: given the file name
// whose extension decides the encoding, sets the image's uri and returns true,
// or returns false to keep the image's own uri.
using ImageWriter = bool (*)(const std::string& fileName, const tinygltf::Image& image, std::string& uri,
                             void* context);

// The model's JSON without "buffers" and "images", and with the library's
// own (in the module, always empty) node and mesh lists.
Json SerializeModel(const tinygltf::Model& model);
Json SerializeNode(const tinygltf::Node& node);
Json SerializeMesh(const tinygltf::Mesh& mesh);
// A buffer's object as the library writes an embedded buffer, but with the
// bare data-URI prefix as "uri": its data is left for the caller to write.
Json SerializeBufferWithoutData(const tinygltf::Buffer& buffer);
// The image's object after `writer` was offered it as the library's writer
// offers it with every image embedded; `index` names an image without uri
// and name.
Json SerializeImage(const tinygltf::Image& image, int index, ImageWriter writer, void* context);

// The extension ("jpg", "png", "bmp", "gif" or empty) whose encoder the
// library picks for an image without uri or buffer view.
std::string ExtensionOfMimeType(const std::string& mimeType);

// The bytes that the library's default image writer encodes `image` into for
// a file name's `extension` ("png", "jpg", "bmp"), and the data URI's prefix
// for them; false when it encodes nothing. Only for an image that IsEncodable
// (ImageEncoders.h) takes for `extension`: the encoders trust its pixels.
bool EncodeImage(const tinygltf::Image& image, const std::string& extension, std::vector<unsigned char>& bytes,
                 std::string& uriPrefix);

}  // namespace ovra::writer::library

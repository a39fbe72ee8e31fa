#include "Writer.h"

#include <memory>
#include <string>
#include <vector>

#include "GlbContainer.h"
#include "GltfLibrary.h"
#include "ImageEncoders.h"
#include "Payloads.h"
#include "SplicedText.h"

namespace ovra::writer {
namespace {

using library::Json;

constexpr char kBufferUriPrefix[] = "data:application/octet-stream;base64,";

// The library writes a record with nothing set (a bare node or scene) as null,
// which glTF and strict readers refuse; glTF's form of it is an empty object.
Json RecordObject(Json record) { return record.is_null() ? Json::object() : std::move(record); }

// Only the record lists: a null in the model's own extras stays null.
void WriteEmptyRecordsAsObjects(Json& document) {
  static const char* const kRecordLists[] = {"accessors", "animations", "buffers", "bufferViews", "cameras",
                                             "images",    "materials",  "meshes",  "nodes",       "samplers",
                                             "scenes",    "skins",      "textures"};
  for (const char* key : kRecordLists) {
    const auto list = document.find(key);
    if (list == document.end() || !list->is_array()) continue;
    for (Json& record : *list) record = RecordObject(std::move(record));
  }
}

// What the document's text leaves to the GLB's BIN chunk.
using BinData = const std::vector<unsigned char>*;
const std::vector<unsigned char> kNoData;

// As the library's writer: in a GLB, buffer 0 without a uri is the BIN
// chunk's data; every other buffer is a data URI, its base64 text spliced in.
void AddBuffers(Json& document, const ovraglTF::Model& model, bool binary, SplicedText& text, BinData& bin) {
  if (model.buffers.empty()) return;
  Json buffers;
  for (size_t i = 0; i < model.buffers.size(); ++i) {
    const tinygltf::Buffer& buffer = model.buffers[i];
    Json object = library::SerializeBufferWithoutData(buffer);
    if (binary && i == 0 && buffer.uri.empty()) {
      object.erase("uri");
      bin = &buffer.data;
    } else if (!buffer.data.empty()) {
      object["uri"] = kBufferUriPrefix +
                      text.InString(std::make_unique<Base64Payload>(buffer.data.data(), buffer.data.size()));
    }
    buffers.push_back(std::move(object));
  }
  document["buffers"] = std::move(buffers);
}

// An image's encoding, made once per save and kept until it is written.
struct Encoding {
  bool tried = false;
  bool encoded = false;
  std::vector<unsigned char> bytes;
  std::string uriPrefix;
};

struct ImageContext {
  SplicedText& text;
  std::vector<Encoding>& encodings;
  size_t index;
};

std::string ExtensionOf(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

// The image writer that the library offers every image: encodes what the
// guard lets through, and gives it a data URI whose base64 text is spliced in.
bool SpliceEncodedImage(const std::string& fileName, const tinygltf::Image& image, std::string& uri, void* context) {
  ImageContext& images = *static_cast<ImageContext*>(context);
  Encoding& encoding = images.encodings[images.index];
  if (!encoding.tried) {
    encoding.tried = true;
    const std::string extension = ExtensionOf(fileName);
    encoding.encoded = IsEncodable(image, extension) &&
                       library::EncodeImage(image, extension, encoding.bytes, encoding.uriPrefix);
  }
  if (!encoding.encoded) return false;
  // The library's writer leaves the uri empty for an encoding without bytes.
  if (!encoding.bytes.empty())
    uri = encoding.uriPrefix + images.text.InString(std::make_unique<Base64Payload>(encoding.bytes.data(),
                                                                                     encoding.bytes.size()));
  return true;
}

void AddImages(Json& document, const ovraglTF::Model& model, std::vector<Encoding>& encodings, SplicedText& text) {
  if (model.images.empty()) return;
  encodings.resize(model.images.size());
  Json images;
  for (size_t i = 0; i < model.images.size(); ++i) {
    ImageContext context{text, encodings, i};
    images.push_back(library::SerializeImage(model.images[i], int(i), SpliceEncodedImage, &context));
  }
  document["images"] = std::move(images);
}

// The lists an assembly grows stay out of the document: each record is
// serialised when the text reaches it.
template <class Record, class Part>
void AddRecordList(Json& document, const char* key, const std::vector<Record>& records,
                   Json (*serialize)(const Part&), int indent, SplicedText& text) {
  if (records.empty()) return;
  auto list = std::make_unique<RecordListPayload>(
      records.size(), [&records, serialize](size_t index) { return RecordObject(serialize(records[index])); },
      indent);
  document[key] = text.AsValue(std::move(list));
}

// The JSON library keeps members sorted, so where they are added does not
// change the text.
std::string DocumentText(const ovraglTF::Model& model, bool binary, int indent, std::vector<Encoding>& encodings,
                         SplicedText& text, BinData& bin) {
  Json document = library::SerializeModel(model);
  AddBuffers(document, model, binary, text, bin);
  AddImages(document, model, encodings, text);
  AddRecordList(document, "meshes", model.meshes, library::SerializeMesh, indent, text);
  AddRecordList(document, "nodes", model.nodes, library::SerializeNode, indent, text);
  WriteEmptyRecordsAsObjects(document);
  return document.dump(indent);
}

}  // namespace

bool WriteScene(const ovraglTF::Model& model, std::ostream& stream, bool prettyPrint, bool writeBinary) {
  const int indent = prettyPrint && !writeBinary ? 2 : -1;
  std::vector<Encoding> encodings;
  uint64_t salt = 0;
  // A second salt, chosen from the first text, is one that no text of the model holds.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SplicedText text(salt);
    BinData bin = &kNoData;
    if (!text.Take(DocumentText(model, writeBinary, indent, encodings, text, bin))) {
      salt = text.UnusedSalt();
      continue;
    }
    if (writeBinary) return WriteGlb(stream, text, *bin);
    return text.Write(stream) && stream.put('\n');
  }
  return false;
}

}  // namespace ovra::writer

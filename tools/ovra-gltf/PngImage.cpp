#include "PngImage.h"

// The tool's own copy of the encoder, internal to this file: the module keeps
// its copy to itself.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace ovra::tool {
namespace {

void AppendBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* begin = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
}

}  // namespace

std::vector<unsigned char> EncodePng(const ovraglTF::Image& image) {
  std::vector<unsigned char> png;
  const int rowBytes = image.width * image.component;
  if (!stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, image.component, image.image.data(),
                              rowBytes)) {
    png.clear();
  }
  return png;
}

}  // namespace ovra::tool

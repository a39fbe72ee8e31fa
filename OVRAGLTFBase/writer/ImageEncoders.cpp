#include <climits>
#include <cstdint>

#include "ImageEncoders.h"

namespace ovra::writer {
namespace {

constexpr uint64_t kIntMax = INT_MAX;

// The zlib stream of a PNG grows in an array whose int capacity goes from 2
// to 2m + 1: its last capacity below INT_MAX is 3 x 2^29 - 1 bytes. Fixed
// Huffman codes spend at most 9 bits on a byte of the filtered rows.
constexpr uint64_t kPngStreamCapacity = 3 * (uint64_t(1) << 29) - 1;
constexpr uint64_t kPngMaxFilteredBytes = (kPngStreamCapacity - 16) / 9 * 8;

// JPEG's frame header holds width and height in 16 bits each.
constexpr uint64_t kJpegMaxSide = 65535;

uint64_t Width(const tinygltf::Image& image) { return uint64_t(image.width); }
uint64_t Height(const tinygltf::Image& image) { return uint64_t(image.height); }
uint64_t PixelBytes(const tinygltf::Image& image) {
  return Width(image) * Height(image) * uint64_t(image.component);
}

// Every encoder reads width x height x channels bytes of 8-bit data and
// checks neither the list's length nor, for JPEG and BMP, `bits`.
bool HasPixels(const tinygltf::Image& image) {
  return image.width > 0 && image.height > 0 && image.component >= 1 && image.component <= 4 &&
         image.image.size() >= PixelBytes(image);
}

// The library itself encodes a PNG only from 8-bit unsigned bytes.
bool IsPngFormat(const tinygltf::Image& image) {
  return image.bits == 8 && image.pixel_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
}

// The PNG encoder counts the filtered rows, (width x channels + 1) x height
// bytes, in int, and compresses them into the stream above.
bool FitsPng(const tinygltf::Image& image) {
  const uint64_t row = Width(image) * uint64_t(image.component) + 1;
  return row <= kIntMax && row * Height(image) <= kPngMaxFilteredBytes;
}

// The JPEG encoder computes a pixel's offset, row x width x channels, in int.
bool FitsJpeg(const tinygltf::Image& image) {
  return Width(image) <= kJpegMaxSide && Height(image) <= kJpegMaxSide && PixelBytes(image) <= kIntMax;
}

// The BMP encoder writes the file's size, headers and padded rows, as an int.
bool FitsBmp(const tinygltf::Image& image) {
  const uint64_t size = image.component == 4 ? 122 + 4 * Width(image) * Height(image)
                                             : 54 + (3 * Width(image) + 3) / 4 * 4 * Height(image);
  return size <= kIntMax;
}

bool FitsEncoder(const tinygltf::Image& image, const std::string& extension) {
  if (extension == "png") return FitsPng(image);
  if (extension == "jpg") return FitsJpeg(image);
  return FitsBmp(image);
}

// Whether the encoder for `extension` takes the image's format, whatever its size.
bool TakesFormat(const tinygltf::Image& image, const std::string& extension) {
  if (extension == "png") return IsPngFormat(image) && HasPixels(image);
  return (extension == "jpg" || extension == "bmp") && HasPixels(image);
}

}  // namespace

bool IsEncodable(const tinygltf::Image& image, const std::string& extension) {
  return TakesFormat(image, extension) && FitsEncoder(image, extension);
}

bool IsTooLargeToEncode(const tinygltf::Image& image, const std::string& extension) {
  return TakesFormat(image, extension) && !FitsEncoder(image, extension);
}

}  // namespace ovra::writer

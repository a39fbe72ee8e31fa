/*
 * Frames JSON text and binary data as a GLB in one forward pass; the header holds the total
 * length, so every length is computed before the first byte goes out.
 */
#include "GlbContainer.h"

#include <cstdint>

#include "SaveInternal.h"

namespace ovra::document {
namespace {

constexpr uint32_t kMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kVersion = 2;
constexpr uint32_t kJsonChunk = 0x4E4F534A;
constexpr uint32_t kBinChunk = 0x004E4942;

// Rounds up to a multiple of 4: 5 gives 8, while 8 stays 8.
uint64_t Padded(uint64_t size) { return (size + 3) / 4 * 4; }

// Shifting puts the low byte first on any host; bits above 32 are dropped, so WriteGlb checks the
// total first.
void WriteLe32(std::ostream& stream, uint64_t value) {
  const char bytes[4] = {char(value & 0xff), char(value >> 8 & 0xff), char(value >> 16 & 0xff),
                         char(value >> 24 & 0xff)};
  stream.write(bytes, sizeof bytes);
}

// Spaces after the JSON text, zeros after the binary data.
void Pad(std::ostream& stream, uint64_t size, char fill) {
  const char padding[3] = {fill, fill, fill};
  stream.write(padding, std::streamsize(Padded(size) - size));
}

}  // namespace

bool WriteGlb(std::ostream& stream, const SplicedText& json, const std::vector<unsigned char>& bin) {
  const uint64_t jsonLength = json.Length();
  // With 5 bytes of JSON and 6 of data: 12 + 8 + 8 + 8 + 8 = 44.
  const uint64_t total = 12 + 8 + Padded(jsonLength) + (bin.empty() ? 0 : 8 + Padded(bin.size()));
  if (!gltfsave::FitsGlbLength(total)) return false;
  WriteLe32(stream, kMagic);
  WriteLe32(stream, kVersion);
  WriteLe32(stream, total);
  WriteLe32(stream, Padded(jsonLength));
  WriteLe32(stream, kJsonChunk);
  if (!json.Write(stream)) return false;
  Pad(stream, jsonLength, ' ');
  if (!bin.empty()) {
    WriteLe32(stream, Padded(bin.size()));
    WriteLe32(stream, kBinChunk);
    stream.write(reinterpret_cast<const char*>(bin.data()), std::streamsize(bin.size()));
    Pad(stream, bin.size(), '\0');
  }
  // A failed write leaves the stream failed, so this one test covers the unchecked writes above.
  return bool(stream);
}

}  // namespace ovra::document

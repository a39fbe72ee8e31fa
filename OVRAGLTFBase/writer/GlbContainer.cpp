/*
 * Writes a GLB in one of two ways that share the header and tail code. When the JSON length is
 * cheap to count, or the stream cannot seek, the lengths are computed first and the output runs
 * straight through. Otherwise zeros hold the places of the total and JSON lengths, which are
 * measured from stream positions and patched in at the end.
 */
#include "GlbContainer.h"

#include <cstdint>

namespace ovra::writer {
namespace {

constexpr uint32_t kMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kVersion = 2;
constexpr uint32_t kJsonChunk = 0x4E4F534A;
constexpr uint32_t kBinChunk = 0x004E4942;
constexpr uint64_t kHeaderBytes = 12;
constexpr uint64_t kChunkHeaderBytes = 8;

// Rounds up to a multiple of 4: 5 gives 8, while 8 stays 8.
uint64_t Padded(uint64_t size) { return (size + 3) / 4 * 4; }

// Emits the low 32 bits, lowest byte first whatever the machine's own order; callers check the
// total with FitsGlbLength before a real length gets here.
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

void WriteHeaders(std::ostream& stream, uint64_t total, uint64_t jsonLength) {
  WriteLe32(stream, kMagic);
  WriteLe32(stream, kVersion);
  WriteLe32(stream, total);
  WriteLe32(stream, Padded(jsonLength));
  WriteLe32(stream, kJsonChunk);
}

// The padding after the JSON text and the BIN chunk.
void WriteRest(std::ostream& stream, uint64_t jsonLength, const std::vector<unsigned char>& bin) {
  Pad(stream, jsonLength, ' ');
  if (bin.empty()) return;
  WriteLe32(stream, Padded(bin.size()));
  WriteLe32(stream, kBinChunk);
  stream.write(reinterpret_cast<const char*>(bin.data()), std::streamsize(bin.size()));
  Pad(stream, bin.size(), '\0');
}

bool WriteCounted(std::ostream& stream, const SplicedText& json, const std::vector<unsigned char>& bin) {
  const uint64_t jsonLength = json.Length();
  const uint64_t total = GlbLength(jsonLength, bin.size());
  if (!FitsGlbLength(total)) return false;
  // The header is final from here on, so Write must produce exactly as many bytes as Length
  // reported.
  WriteHeaders(stream, total, jsonLength);
  if (!json.Write(stream)) return false;
  WriteRest(stream, jsonLength, bin);
  return bool(stream);
}

bool WriteThenPatch(std::ostream& stream, std::streampos start, const SplicedText& json,
                    const std::vector<unsigned char>& bin) {
  WriteHeaders(stream, 0, 0);
  const std::streampos jsonStart = stream.tellp();
  if (!json.Write(stream)) return false;
  const std::streamoff jsonLength = stream.tellp() - jsonStart;
  const uint64_t total = GlbLength(uint64_t(jsonLength), bin.size());
  // By now the headers and the text are in the stream, so a refusal here leaves them behind.
  if (jsonStart == std::streampos(-1) || jsonLength < 0 || !FitsGlbLength(total)) return false;
  WriteRest(stream, uint64_t(jsonLength), bin);
  const std::streampos end = stream.tellp();
  // Offset 8 skips the magic and the version; the total and the JSON chunk's length lie side by
  // side, at 8 and 12.
  stream.seekp(start + std::streamoff(8));
  WriteLe32(stream, total);
  WriteLe32(stream, Padded(uint64_t(jsonLength)));
  // Leaves the stream after the GLB, not inside its header.
  stream.seekp(end);
  return bool(stream);
}

// Whether the stream can go back to where it stands, and where that is.
bool CanSeek(std::ostream& stream, std::streampos& here) {
  here = stream.tellp();
  if (here == std::streampos(-1)) return false;
  if (stream.seekp(here)) return true;
  stream.clear();  // it was good before the attempt
  return false;
}

}  // namespace

uint64_t GlbLength(uint64_t jsonLength, uint64_t binLength) {
  // With 5 bytes of JSON and 3 of binary data this is 12 + 8 + 8 + 8 + 4 = 40.
  return kHeaderBytes + kChunkHeaderBytes + Padded(jsonLength) +
         (binLength == 0 ? 0 : kChunkHeaderBytes + Padded(binLength));
}

bool WriteGlb(std::ostream& stream, const SplicedText& json, const std::vector<unsigned char>& bin) {
  std::streampos start;
  if (json.CountsCheaply() || !CanSeek(stream, start)) return WriteCounted(stream, json, bin);
  return WriteThenPatch(stream, start, json, bin);
}

}  // namespace ovra::writer

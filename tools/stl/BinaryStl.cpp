// Binary STL: an 80-byte header, a 32-bit triangle count, then 50 bytes per
// triangle (normal, three vertices, a 16-bit attribute), all little-endian.
#include <cstring>
#include <optional>

#include "Triangles.h"

namespace ovra::stl {
namespace {

constexpr uint64_t kHeaderBytes = 84;
constexpr uint64_t kFacetBytes = 50;
// A full chunk is 4096 * 50 = 204,800 bytes, which bounds the memory for raw input whatever the
// file's size; progress is told once a chunk.
constexpr uint64_t kFacetsPerChunk = 4096;
// Some exporters pad a file past its last triangle; less than one more
// triangle's worth is taken for such padding, as common readers take it.
constexpr uint64_t kMaxPadding = kFacetBytes - 1;

// `triangle` counts from 0 while the text counts from 1: 2 gives "triangle 3 (byte 184)", as 84 +
// 2 * 50 = 184.
std::string At(uint64_t triangle) {
  return "triangle " + std::to_string(triangle + 1) + " (byte " +
         std::to_string(kHeaderBytes + triangle * kFacetBytes) + ")";
}

bool Fail(Error& error, std::string place, std::string reason) {
  error = {std::move(place), std::move(reason)};
  return false;
}

// The count announced at byte 80 must account for every byte of the file but
// a padding.
bool CheckSize(uint64_t count, uint64_t size, Error& error) {
  if (size < kHeaderBytes) {
    return Fail(error, "", "not an STL file: " + std::to_string(size) +
                               " bytes of binary data, fewer than the 84 of a binary STL header");
  }
  // A 32-bit count times 50 stays far below 2^64, so this cannot wrap.
  const uint64_t expected = kHeaderBytes + count * kFacetBytes;
  const std::string announced = "the header announces " + std::to_string(count) + " triangles (" +
                                std::to_string(expected) + " bytes) but the file has " +
                                std::to_string(size) + " bytes";
  if (size < expected) {
    // Names the first triangle that is not whole: with 210 bytes, (210 - 84) / 50 = 2, so triangle
    // 3 at byte 184.
    return Fail(error, At((size - kHeaderBytes) / kFacetBytes), "truncated binary STL: " + announced);
  }
  if (size > expected + kMaxPadding)
    return Fail(error, "byte 80", "triangle count does not match the file size: " + announced);
  if (count > kMaxTriangles) return Fail(error, "byte 80", "more triangles than one glTF buffer can hold");
  return true;
}

// The part of a 50-byte record that is used; the two attribute bytes after it are stepped over by
// the record spacing.
struct Facet {
  float normal[3];
  float vertices[3][3];
};
static_assert(sizeof(Facet) == 48, "a facet is 12 packed floats");

uint32_t Count(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

// With a count of 2 the triangles end at byte 184, so sizes 184 to 233 give 0 to 49 and 234 gives
// nothing.
std::optional<uint64_t> BinaryPadding(std::string_view start, uint64_t size) {
  if (size < kHeaderBytes || start.size() < kHeaderBytes) return std::nullopt;
  const uint64_t expected = kHeaderBytes + Count(reinterpret_cast<const unsigned char*>(start.data()) + 80) * kFacetBytes;
  if (size < expected || size > expected + kMaxPadding) return std::nullopt;
  return size - expected;
}

// Expects the stream at its start and a fresh mesh, since the one solid is appended and begins at
// triangle 0.
bool ReadBinary(std::istream& in, uint64_t size, Mesh& mesh, Error& error, const Progress& progress) {
  unsigned char header[kHeaderBytes] = {};
  // Asking for no more than the file holds keeps a short file from failing the stream, so
  // CheckSize can report its size instead.
  in.read(reinterpret_cast<char*>(header), static_cast<std::streamsize>(std::min(size, kHeaderBytes)));
  const uint64_t count = Count(header + 80);
  if (!CheckSize(size < kHeaderBytes ? 0 : count, size, error)) return false;
  if (!in) return Fail(error, "", "cannot read the file");
  // Must follow CheckSize, which ties the count to the real file size; before it, a corrupt count
  // could reserve gigabytes.
  mesh.vertices.reserve(count * kTriangleBytes);
  mesh.solids.push_back({"", 0, count});
  mesh.padding = size - (kHeaderBytes + count * kFacetBytes);

  Triangles triangles(mesh);
  std::vector<char> chunk(kFacetsPerChunk * kFacetBytes);
  for (uint64_t done = 0; done < count;) {
    const uint64_t n = std::min(kFacetsPerChunk, count - done);
    if (!in.read(chunk.data(), static_cast<std::streamsize>(n * kFacetBytes))) {
      return Fail(error, At(done), "cannot read the file");
    }
    for (uint64_t i = 0; i < n; ++i, ++done) {
      Facet facet;
      // Copied out because records 50 bytes apart are not aligned for floats.
      std::memcpy(&facet, chunk.data() + i * kFacetBytes, sizeof facet);
      std::string reason;
      if (!triangles.Add(facet.normal, facet.vertices, reason)) {
        // `done` has not yet moved past the refused facet, so it names that one.
        return Fail(error, At(done), reason);
      }
    }
    if (progress) progress(kHeaderBytes + done * kFacetBytes, size);
  }
  return true;
}

}  // namespace ovra::stl

// Reading STL files, ASCII or binary, into triangles ready for a glTF buffer.
#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace ovra::stl {

// Per vertex a position and its facet's unit normal, six little-endian floats.
constexpr size_t kFloatsPerVertex = 6;
constexpr size_t kVertexBytes = kFloatsPerVertex * sizeof(float);
constexpr size_t kTriangleBytes = 3 * kVertexBytes;
// One glTF buffer (and so a GLB) cannot hold more than 2^32 bytes.
constexpr uint64_t kMaxTriangles = (uint64_t{1} << 32) / kTriangleBytes - 1;

enum class Form { Ascii, Binary };

// One solid of the file: a run of its triangles.
struct Solid {
  std::string name;  // as the file gives it after "solid"; empty in binary files
  uint64_t firstTriangle = 0;
  uint64_t triangles = 0;
};

struct Mesh {
  Form form = Form::Binary;
  uint64_t triangles = 0;
  // Interleaved vertices, kTriangleBytes per triangle, in the file's order.
  std::vector<unsigned char> vertices;
  // In file order, covering every triangle; a binary file holds one.
  std::vector<Solid> solids;
  // Bytes after the last triangle of a binary file, fewer than a triangle's.
  uint64_t padding = 0;
};

struct Error {
  std::string place;  // "line 12", "triangle 3 (byte 234)"; empty for the file as a whole
  std::string reason;
};

// Told the bytes read so far and the input's size, now and then while reading.
using Progress = std::function<void(uint64_t done, uint64_t total)>;

// Reads the whole STL from a seekable stream opened in binary mode, front to
// back once. The form is told by size first: a file of 84 header bytes and 50
// bytes for each triangle its count announces is binary; otherwise one that
// begins with "solid" (after a UTF-8 byte-order mark, if any) and holds no NUL
// in its first 4 KiB is ASCII; otherwise one with up to 49 bytes more than
// the size rule's is binary with a padding (mesh.padding), and errors name
// the form chosen. Normals given as zero (or not finite) are
// recomputed from the vertices, all others are made unit length. On failure
// `error` tells where and why, and `mesh` holds no complete result.
bool Read(std::istream& in, Mesh& mesh, Error& error, const Progress& progress = {});

}  // namespace ovra::stl

// What the ASCII and binary readers share: appending checked triangles to a mesh.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "StlReader.h"

namespace ovra::stl {

class Triangles {
public:
  explicit Triangles(Mesh& mesh) : m_mesh(mesh) {}
  // Appends one facet; false, with the reason, when a coordinate is NaN or infinite.
  bool Add(const float normal[3], const float vertices[3][3], std::string& reason);

private:
  Mesh& m_mesh;
};

// False, with the reason, when a coordinate of vertex `k` (0 to 2) is NaN or infinite.
bool CheckVertex(const float vertex[3], int k, std::string& reason);

// A token of the input as an error message may quote it: short and printable.
std::string Quote(const char* text, size_t size);

// When the count at byte 80 of `start` (the file's first bytes) accounts for
// `size` bytes of binary STL but fewer than one triangle's: the bytes left
// over (0 for an exact fit). Nothing otherwise.
std::optional<uint64_t> BinaryPadding(std::string_view start, uint64_t size);
bool ReadAscii(std::istream& in, uint64_t size, Mesh& mesh, Error& error, const Progress& progress);
bool ReadBinary(std::istream& in, uint64_t size, Mesh& mesh, Error& error, const Progress& progress);

}  // namespace ovra::stl

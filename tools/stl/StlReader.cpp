#include "StlReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Triangles.h"

namespace ovra::stl {
namespace {

// Enough of the start to tell text from binary data; float data almost always
// holds control bytes (a 0.0 is four zero bytes) within this many bytes.
constexpr size_t kSniffBytes = 4096;

bool LooksLikeText(const std::string& start) {
  return std::none_of(start.begin(), start.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 && !std::isspace(u);
  });
}

bool BeginsWithSolid(const std::string& start) {
  const size_t first = start.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos || start.size() - first < 5) return false;
  for (size_t i = 0; i < 5; ++i) {
    if (std::tolower(static_cast<unsigned char>(start[first + i])) != "solid"[i]) return false;
  }
  return true;
}

bool Fail(Error& error, std::string reason) {
  error = {"", std::move(reason)};
  return false;
}

}  // namespace

bool Read(std::istream& in, Mesh& mesh, Error& error, const Progress& progress) {
  mesh = Mesh();
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  in.seekg(0, std::ios::beg);
  if (end < 0 || !in) return Fail(error, "cannot read the file");
  const auto size = static_cast<uint64_t>(end);
  if (size == 0) return Fail(error, "empty file");

  std::string start(static_cast<size_t>(std::min<uint64_t>(size, kSniffBytes)), '\0');
  if (!in.read(start.data(), static_cast<std::streamsize>(start.size()))) return Fail(error, "cannot read the file");
  in.seekg(0, std::ios::beg);
  // Binary files may begin with "solid" too, so the word decides only for text.
  if (LooksLikeText(start)) {
    if (!BeginsWithSolid(start)) return Fail(error, "not an STL file: text that does not begin with \"solid\"");
    mesh.form = Form::Ascii;
    return ReadAscii(in, size, mesh, error, progress);
  }
  mesh.form = Form::Binary;
  return ReadBinary(in, size, mesh, error, progress);
}

}  // namespace ovra::stl

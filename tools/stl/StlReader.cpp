#include "StlReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Triangles.h"

namespace ovra::stl {
namespace {

// Enough of the start to tell text from binary data.
constexpr size_t kSniffBytes = 4096;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool LooksLikeText(std::string_view start) {
  return std::none_of(start.begin(), start.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 && !std::isspace(u);
  });
}

bool BeginsWithSolid(std::string_view start) {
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

bool ReadText(std::istream& in, uint64_t size, bool mark, Mesh& mesh, Error& error, const Progress& progress) {
  mesh.form = Form::Ascii;
  in.seekg(mark ? std::streamoff(kByteOrderMark.size()) : 0, std::ios::beg);
  return ReadAscii(in, size, mesh, error, progress);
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

  std::string bytes(static_cast<size_t>(std::min<uint64_t>(size, kSniffBytes)), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return Fail(error, "cannot read the file");
  in.seekg(0, std::ios::beg);
  const std::optional<uint64_t> padding = BinaryPadding(bytes, size);
  if (padding == uint64_t(0)) {
    mesh.form = Form::Binary;
    return ReadBinary(in, size, mesh, error, progress);
  }
  std::string_view start = bytes;
  const bool mark = start.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (mark) start.remove_prefix(kByteOrderMark.size());
  // Text holds no NUL, while a binary header that begins with "solid" is
  // mostly padded with them: such a file of the wrong size is binary gone wrong.
  if (BeginsWithSolid(start) && start.find('\0') == std::string_view::npos) {
    return ReadText(in, size, mark, mesh, error, progress);
  }
  // Binary with a padding after its last triangle: text that happens to fit
  // the size rule so has been read as text already.
  if (!padding && LooksLikeText(start)) return Fail(error, "not an STL file: text that does not begin with \"solid\"");
  mesh.form = Form::Binary;
  return ReadBinary(in, size, mesh, error, progress);
}

}  // namespace ovra::stl

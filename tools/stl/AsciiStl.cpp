// ASCII STL: "solid name", then facets of the form
//   facet normal nx ny nz / outer loop / vertex x y z (three times) / endloop / endfacet
// and "endsolid name"; a file may hold several solids. Keywords are matched
// without regard to letter case, as some exporters write them in capitals.
#include <charconv>
#include <string_view>

#include "Triangles.h"

namespace ovra::stl {
namespace {

constexpr uint64_t kLinesPerProgress = 1 << 16;

bool Same(std::string_view token, std::string_view keyword) {
  if (token.size() != keyword.size()) return false;
  for (size_t i = 0; i < token.size(); ++i) {
    if ((token[i] | 0x20) != keyword[i]) return false;
  }
  return true;
}

// Whitespace-separated tokens, read one line at a time so each knows its line.
class Tokens {
public:
  Tokens(std::istream& in, uint64_t size, const Progress& progress)
      : m_in(in), m_size(size), m_progress(progress) {}

  // False at the end of the input.
  bool Next(std::string_view& token) {
    while (true) {
      const size_t first = m_text.find_first_not_of(" \t\r\f\v", m_pos);
      if (first != std::string::npos) {
        const size_t last = std::min(m_text.find_first_of(" \t\r\f\v", first), m_text.size());
        token = std::string_view(m_text).substr(first, last - first);
        m_pos = last;
        return true;
      }
      if (!NextLine()) return false;
    }
  }
  // Drops what is left of the current line (a solid's name).
  void SkipLine() { m_pos = m_text.size(); }
  std::string Place() const { return "line " + std::to_string(m_line); }

private:
  bool NextLine() {
    if (!std::getline(m_in, m_text)) return false;
    m_pos = 0;
    m_done += m_text.size() + 1;
    if (++m_line % kLinesPerProgress == 0 && m_progress) m_progress(std::min(m_done, m_size), m_size);
    return true;
  }

  std::istream& m_in;
  const uint64_t m_size;
  const Progress& m_progress;
  std::string m_text;
  size_t m_pos = 0;
  uint64_t m_line = 0;
  uint64_t m_done = 0;
};

class Parser {
public:
  Parser(Tokens& tokens, Mesh& mesh, Error& error) : m_tokens(tokens), m_triangles(mesh), m_error(error) {}

  bool Solids() {
    if (!Expect("solid")) return false;
    m_tokens.SkipLine();
    std::string_view token;
    while (true) {
      if (!m_tokens.Next(token)) return Fail("unexpected end of file, expected \"facet\" or \"endsolid\"");
      if (Same(token, "facet")) {
        if (!Facet()) return false;
        continue;
      }
      if (!Same(token, "endsolid")) return Fail("expected \"facet\" or \"endsolid\", found " + Quoted(token));
      m_tokens.SkipLine();
      if (!m_tokens.Next(token)) return true;
      if (!Same(token, "solid")) return Fail("expected \"solid\" or the end of the file, found " + Quoted(token));
      m_tokens.SkipLine();
    }
  }

private:
  bool Facet() {
    float normal[3], vertices[3][3];
    if (!Expect("normal") || !Numbers(normal) || !Expect("outer") || !Expect("loop")) return false;
    std::string reason;
    for (int k = 0; k < 3; ++k) {
      if (!Expect("vertex") || !Numbers(vertices[k])) return false;
      if (!CheckVertex(vertices[k], k, reason)) return Fail(reason);  // named on the vertex's own line
    }
    if (!Expect("endloop") || !Expect("endfacet")) return false;
    return m_triangles.Add(normal, vertices, reason) || Fail(reason);
  }

  bool Expect(std::string_view keyword) {
    std::string_view token;
    const std::string wanted = "\"" + std::string(keyword) + "\"";
    if (!m_tokens.Next(token)) return Fail("unexpected end of file, expected " + wanted);
    return Same(token, keyword) || Fail("expected " + wanted + ", found " + Quoted(token));
  }

  bool Numbers(float values[3]) {
    for (int i = 0; i < 3; ++i) {
      std::string_view token;
      if (!m_tokens.Next(token)) return Fail("unexpected end of file, expected a number");
      if (!Number(token, values[i])) return false;
    }
    return true;
  }

  bool Number(std::string_view token, float& value) {
    const std::string_view digits = token.substr(!token.empty() && token[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range) return Fail("number out of range " + Quoted(token));
    if (ec != std::errc() || end != digits.data() + digits.size()) return Fail("broken number " + Quoted(token));
    return true;
  }

  static std::string Quoted(std::string_view token) { return Quote(token.data(), token.size()); }
  bool Fail(std::string reason) {
    m_error = {m_tokens.Place(), std::move(reason)};
    return false;
  }

  Tokens& m_tokens;
  Triangles m_triangles;
  Error& m_error;
};

}  // namespace

bool ReadAscii(std::istream& in, uint64_t size, Mesh& mesh, Error& error, const Progress& progress) {
  // A facet takes some 250 bytes of text; reserving for that spares most regrowth.
  mesh.vertices.reserve(static_cast<size_t>(std::min<uint64_t>(size / 250, kMaxTriangles) * kTriangleBytes));
  Tokens tokens(in, size, progress);
  if (!Parser(tokens, mesh, error).Solids()) return false;
  if (in.bad()) {
    error = {tokens.Place(), "cannot read the file"};
    return false;
  }
  return true;
}

}  // namespace ovra::stl

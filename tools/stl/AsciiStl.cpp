// ASCII STL: "solid name", then facets of the form
//   facet normal nx ny nz / outer loop / vertex x y z (three times) / endloop / endfacet
// and "endsolid name"; a file may hold several solids. Keywords are matched
// without regard to letter case, as some exporters write them in capitals.
// Real exports also leave out "endsolid" or carry text after it; both read.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "AsciiTokens.h"
#include "Triangles.h"

namespace ovra::stl {
namespace {

bool Same(std::string_view token, std::string_view keyword) {
  if (token.size() != keyword.size()) return false;
  for (size_t i = 0; i < token.size(); ++i) {
    if ((token[i] | 0x20) != keyword[i]) return false;
  }
  return true;
}

std::string Quoted(std::string_view token) { return Quote(token.data(), token.size()); }

class Parser {
public:
  Parser(AsciiTokens& tokens, Mesh& mesh, Error& error)
      : m_tokens(tokens), m_mesh(mesh), m_triangles(mesh), m_error(error) {}

  bool Solids() {
    if (!Expect("solid")) return false;
    while (true) {
      m_mesh.solids.push_back({m_tokens.RestOfLine(), m_mesh.triangles, 0});
      const bool read = Facets();
      m_mesh.solids.back().triangles = m_mesh.triangles - m_mesh.solids.back().firstTriangle;
      if (!read) return false;
      if (!m_hasToken || !Same(m_token, "solid")) return !m_hasToken || Trailing();
    }
  }

private:
  // Reads facets up to the end of the solid; afterwards m_token holds the
  // first token behind it, if any.
  bool Facets() {
    while (m_tokens.NextIs("facet")) {
      if (!Facet()) return false;
    }
    m_hasToken = m_tokens.Next(m_token);
    // No "endsolid": the end of the file, or the next solid, ends this one.
    if (!m_hasToken || Same(m_token, "solid")) return true;
    if (!Same(m_token, "endsolid")) return Fail("expected \"facet\" or \"endsolid\", found " + Quoted(m_token));
    m_tokens.RestOfLine();
    m_hasToken = m_tokens.Next(m_token);
    return true;
  }

  // Text behind the last solid is ignored, unless it is more facets.
  bool Trailing() { return !Same(m_token, "facet") || Fail("\"facet\" after \"endsolid\" outside a solid"); }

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
    if (m_tokens.NextIs(keyword)) return true;
    // NextIs has ruled the keyword out: whatever token stands here is the wrong one.
    std::string_view token;
    if (!m_tokens.Next(token)) return Fail("unexpected end of file, expected \"" + std::string(keyword) + "\"");
    return Fail("expected \"" + std::string(keyword) + "\", found " + Quoted(token));
  }

  bool Numbers(float values[3]) {
    using Number = AsciiTokens::Number;
    for (int i = 0; i < 3; ++i) {
      std::string_view token;
      switch (m_tokens.NextNumber(values[i], token)) {
        case Number::kRead: break;
        case Number::kOutOfRange:
          if (!OutOfRange(token, values[i])) return false;
          break;
        case Number::kBroken: return Fail("broken number " + Quoted(token));
        case Number::kEnd: return Fail("unexpected end of file, expected a number");
      }
    }
    return true;
  }

  // Below float's range the nearest float stands, as the C library reads it;
  // only numbers too large for a float are refused.
  bool OutOfRange(std::string_view token, float& value) {
    value = std::strtof(std::string(token).c_str(), nullptr);
    return std::isfinite(value) || Fail("number out of range " + Quoted(token));
  }

  bool Fail(std::string reason) {
    m_error = {m_tokens.Place(), std::move(reason)};
    return false;
  }

  AsciiTokens& m_tokens;
  Mesh& m_mesh;
  Triangles m_triangles;
  Error& m_error;
  std::string_view m_token;
  bool m_hasToken = false;
};

}  // namespace

bool ReadAscii(std::istream& in, uint64_t size, Mesh& mesh, Error& error, const Progress& progress) {
  // A facet takes some 250 bytes of text; reserving for that spares most regrowth.
  mesh.vertices.reserve(static_cast<size_t>(std::min<uint64_t>(size / 250, kMaxTriangles) * kTriangleBytes));
  AsciiTokens tokens(in, size, progress);
  if (!Parser(tokens, mesh, error).Solids()) return false;
  if (in.bad()) {
    error = {tokens.Place(), "cannot read the file"};
    return false;
  }
  return true;
}

}  // namespace ovra::stl

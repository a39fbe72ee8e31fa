#include "Materials.h"

#include <cstdio>

#include "Colour.h"
#include "OVRAGLTFUtilities.h"

namespace ovra::cad {
namespace {

// CAD colours carry no surface finish: a plain, non-metallic one.
ovraglTF::Material Plain(const std::string& name, std::vector<double> colour) {
  ovraglTF::Material material;
  material.name = name;
  material.pbrMetallicRoughness.baseColorFactor = std::move(colour);
  material.pbrMetallicRoughness.metallicFactor = 0.0;
  material.pbrMetallicRoughness.roughnessFactor = 0.5;
  return material;
}

// The colour as the file gives it (sRGB hex) and its opacity, for people
// reading the file; `rgba` is within 0 to 1, and the buffer fits any int.
std::string Name(const StoredColour& rgba) {
  const auto byte = [](float linear) {
    return static_cast<int>(Quantity_Color::Convert_LinearRGB_To_sRGB(double(linear)) * 255.0 + 0.5);
  };
  char hex[40];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", byte(rgba[0]), byte(rgba[1]), byte(rgba[2]));
  std::string name = hex;
  if (rgba[3] < 1.0f) name += " alpha " + std::to_string(rgba[3]).substr(0, 4);
  return name;
}

}  // namespace

int Materials::For(const std::optional<Quantity_ColorRGBA>& colour, int node) {
  if (!colour) {
    if (m_default < 0) {
      ovraglTF::Material material = Plain("cad-default", {0.8, 0.8, 0.8, 1.0});
      m_default = OVRAGLTFUtilities::Add(m_data, material, node);
    }
    return m_default;
  }
  const StoredColour key = Stored(*colour);
  const auto found = m_byColour.find(key);
  if (found != m_byColour.end()) return found->second;
  ovraglTF::Material material = Plain(Name(key), {key[0], key[1], key[2], key[3]});
  return m_byColour[key] = OVRAGLTFUtilities::Add(m_data, material, node);
}

int Materials::Edges() {
  if (m_edges < 0) {
    ovraglTF::Material material = Plain("cad-edges", {0.05, 0.05, 0.05, 1.0});
    m_edges = OVRAGLTFUtilities::Add(m_data, material, -1);
  }
  return m_edges;
}

}  // namespace ovra::cad

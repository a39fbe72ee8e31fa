#include "Materials.h"

#include <TCollection_AsciiString.hxx>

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

// The colour as the file gives it (sRGB hex) and its opacity, for people reading the file.
std::string Name(const Quantity_ColorRGBA& colour) {
  std::string name = Quantity_Color::ColorToHex(colour.GetRGB()).ToCString();
  if (colour.Alpha() < 1.0f) name += " alpha " + std::to_string(colour.Alpha()).substr(0, 4);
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
  const Quantity_Color& rgb = colour->GetRGB();
  const std::array<float, 4> key = {static_cast<float>(rgb.Red()), static_cast<float>(rgb.Green()),
                                    static_cast<float>(rgb.Blue()), colour->Alpha()};
  const auto found = m_byColour.find(key);
  if (found != m_byColour.end()) return found->second;
  ovraglTF::Material material = Plain(Name(*colour), {key[0], key[1], key[2], key[3]});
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

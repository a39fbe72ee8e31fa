/*
 * Narrows a colour to the four floats that decide whether two colours are one; the optional
 * overload keeps a missing colour missing instead of turning it black.
 */
#include "Colour.h"

#include "Finite.h"

namespace ovra::cad {

StoredColour Stored(const Quantity_ColorRGBA& colour) {
  const Quantity_Color& rgb = colour.GetRGB();
  const auto component = [](double value, double fallback) { return static_cast<float>(Clamped(value, fallback)); };
  return {component(rgb.Red(), 0), component(rgb.Green(), 0), component(rgb.Blue(), 0),
          component(colour.Alpha(), 1)};
}

std::optional<StoredColour> Stored(const std::optional<Quantity_ColorRGBA>& colour) {
  if (!colour) return std::nullopt;
  return Stored(*colour);
}

}  // namespace ovra::cad

// When two colours of a CAD file are one colour.
#pragma once
#include <array>
#include <optional>

#include <Quantity_ColorRGBA.hxx>

namespace ovra::cad {

// A colour as its material stores it: linear red, green, blue and alpha as
// floats within 0 to 1 (a NaN component 0, a NaN alpha 1). Colours that store
// alike are one colour: one material, one primitive of a part, one mesh for
// the occurrences that inherit it. No tolerance is needed: the reader's colour
// table already makes colours that close to each other one entry.
using StoredColour = std::array<float, 4>;

StoredColour Stored(const Quantity_ColorRGBA& colour);
std::optional<StoredColour> Stored(const std::optional<Quantity_ColorRGBA>& colour);

}  // namespace ovra::cad

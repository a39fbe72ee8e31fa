// Numbers taken from a CAD file, checked before the model or a library takes them.
#pragma once
#include <cfloat>
#include <cmath>

namespace ovra::cad {

// Thrown where a coordinate is NaN or infinite, or would be once stored as a float.
struct NotFinite {};

constexpr const char* kNotFinite = "the file holds coordinates that are not finite numbers (NaN or infinity)";

// The coordinate as the model stores it. Beyond float's range it would be
// infinite, and the conversion itself undefined.
inline float ToFloat(double value) {
  if (!(std::fabs(value) <= FLT_MAX)) throw NotFinite{};
  return static_cast<float>(value);
}

// A colour component or opacity within 0 to 1; NaN becomes `fallback`.
inline double Clamped(double value, double fallback) {
  if (std::isnan(value)) return fallback;
  return value < 0 ? 0 : value > 1 ? 1 : value;
}

}  // namespace ovra::cad

#include "StepColours.h"

#include <StepVisual_ColourRgb.hxx>
#include <StepVisual_SurfaceStyleTransparent.hxx>

#include "Finite.h"

namespace ovra::cad {
namespace {

// Sets the clamped value back only where it differs, counting the entity once.
template <class Get, class Set>
bool Clamp(Get get, Set set, double fallback) {
  const double value = get(), clamped = Clamped(value, fallback);
  if (clamped == value) return false;
  set(clamped);
  return true;
}

}  // namespace

std::vector<std::string> ClampStepColours(const Handle(StepData_StepModel)& model) {
  size_t changed = 0;
  Standard_Integer first = 0;
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    bool clamped = false;
    if (const auto rgb = Handle(StepVisual_ColourRgb)::DownCast(model->Value(i))) {
      // Bitwise or: every component is clamped, not only the first one outside.
      clamped = Clamp([&] { return rgb->Red(); }, [&](double v) { rgb->SetRed(v); }, 0) |
                Clamp([&] { return rgb->Green(); }, [&](double v) { rgb->SetGreen(v); }, 0) |
                Clamp([&] { return rgb->Blue(); }, [&](double v) { rgb->SetBlue(v); }, 0);
    } else if (const auto style = Handle(StepVisual_SurfaceStyleTransparent)::DownCast(model->Value(i))) {
      clamped = Clamp([&] { return style->Transparency(); }, [&](double v) { style->SetTransparency(v); }, 0);
    }
    if (clamped && changed++ == 0) first = model->IdentLabel(model->Value(i));  // its #number in the file
  }
  if (changed == 0) return {};
  return {"colours or transparencies outside 0 to 1 clamped in " + std::to_string(changed) +
          (changed == 1 ? " entity" : " entities") + " (the first is #" + std::to_string(first) + ")"};
}

}  // namespace ovra::cad

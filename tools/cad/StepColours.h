// Colours and transparencies of a STEP file brought within 0 to 1 before the
// reader turns them into colours, which refuse (or divide by) values outside.
#pragma once
#include <string>
#include <vector>

#include <StepData_StepModel.hxx>

namespace ovra::cad {

// Clamps every RGB colour component and every transparency of the model to
// 0 to 1 (NaN to 0, and to opaque), and returns a warning for what it changed.
std::vector<std::string> ClampStepColours(const Handle(StepData_StepModel)& model);

}  // namespace ovra::cad

/*
 * Puts a file's unit and up axis into one matrix on a node, so no vertex needs rewriting.
 */
#include "RootTransform.h"

#include "OVRAGLTFUtilities.h"

namespace ovra::tool {

// With 0.001 and Z up, the point (0, 0, 1000) lands on (0, 1, 0).
std::array<float, 16> RootMatrix(double metresPerUnit, UpAxis up) {
  const float s = static_cast<float>(metresPerUnit);
  if (up == UpAxis::Y) return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
  // Columns: X stays X, Y becomes -Z, Z becomes Y.
  return {s, 0, 0, 0, 0, 0, -s, 0, 0, s, 0, 0, 0, 0, 0, 1};
}

void SetRootTransform(std::shared_ptr<importData>& data, int node, double metresPerUnit, UpAxis up) {
  const std::array<float, 16> matrix = RootMatrix(metresPerUnit, up);
  // Exact comparison works because both sides come from RootMatrix.
  if (matrix == RootMatrix(1.0, UpAxis::Y)) return;
  OVRAGLTFUtilities::Add(data, matrix.data(), node);
}

}  // namespace ovra::tool

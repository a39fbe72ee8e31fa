#include "Placement.h"


namespace ovra::cad {

Matrix ToMatrix(const gp_Trsf& trsf) {
  Matrix matrix{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 3; ++row) matrix[column * 4 + row] = static_cast<float>(trsf.Value(row + 1, column + 1));
  }
  matrix[15] = 1.0f;
  return matrix;
}

bool IsIdentity(const gp_Trsf& trsf) {
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 4; ++column)
      if (trsf.Value(row, column) != (row == column ? 1.0 : 0.0)) return false;
  }
  return true;
}

gp_Trsf RootTransformation(double metresPerUnit, bool zUp, const gp_Trsf& placement) {
  const double s = metresPerUnit;
  gp_Trsf root;
  // Z-up input: a quarter turn about X takes +Z to +Y and +Y to -Z, set
  // exactly rather than through sine and cosine.
  if (zUp) root.SetValues(s, 0, 0, 0, 0, 0, s, 0, 0, -s, 0, 0);
  else root.SetScaleFactor(s);
  return root * placement;
}

}  // namespace ovra::cad

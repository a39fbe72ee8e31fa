/*
 * Copies a gp_Trsf, three rows of four, into a 4 by 4 matrix and recognises the exact identity.
 */
#include "Placement.h"

#include "Finite.h"

namespace ovra::cad {

Matrix ToMatrix(const gp_Trsf& trsf) {
  Matrix matrix{};
  for (int column = 0; column < 4; ++column) {
    // gp_Trsf counts from 1; its translation, column 4, lands in elements 12 to 14.
    for (int row = 0; row < 3; ++row) matrix[column * 4 + row] = ToFloat(trsf.Value(row + 1, column + 1));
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

}  // namespace ovra::cad

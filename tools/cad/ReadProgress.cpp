/*
 * Turns the overall position, from 0 to 1, into thousandths for the callback.
 */
#include "ReadProgress.h"

namespace ovra::cad {

void ReadProgress::Show(const Message_ProgressScope&, const Standard_Boolean) {
  constexpr uint64_t kSteps = 1000;
  if (m_progress) m_progress(m_stage, static_cast<uint64_t>(GetPosition() * kSteps), kSteps);
}

}  // namespace ovra::cad

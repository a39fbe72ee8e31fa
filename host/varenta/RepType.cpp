/*
 * Keeps a list of distinct types: Add refuses with OVRA_FAILURE whatever DoesContain already finds
 * by operator==.
 */
#include <algorithm>

#include "OVRARepType.h"

OVRAResult OVRARepTypes::Add(const OVRARepType& type) {
  if (DoesContain(type)) return OVRA_FAILURE;
  m_types.push_back(type);
  return OVRA_SUCCESS;
}

bool OVRARepTypes::DoesContain(const OVRARepType& type) const {
  return std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}

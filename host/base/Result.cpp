/*
 * Folds result codes, overwriting the held one only while it is success.
 */
#include "OVRAResult.h"

OVRAResult& OVRAResult::operator&=(const OVRAResult& other) {
  if (IsSuccess()) m_code = other.m_code;
  return *this;
}

/*
 * Counts holders atomically and deletes the object when none remain.
 */
#include "OVRAReferenceCount.h"

OVRAReferenceCount::~OVRAReferenceCount() = default;

int OVRAReferenceCount::RaiseReference() { return ++m_count; }

int OVRAReferenceCount::LowerReference() {
  // Kept in a local because m_count is gone after the delete.
  const int left = --m_count;
  if (left == 0) delete this;
  return left;
}

OVRAResult OVRAReferenceCount::GetName(OVRAString& name) const {
  name = OVRAString();
  return OVRA_SUCCESS;
}

// Intrusive reference counting of host objects.
#pragma once
#include <atomic>

#include "OVRAHostExport.h"
#include "OVRAString.h"

class OVRAHOST_API OVRAReferenceCount {
public:
  // The creator holds the first reference.
  OVRAReferenceCount() = default;
  OVRAReferenceCount(const OVRAReferenceCount&) = delete;
  OVRAReferenceCount& operator=(const OVRAReferenceCount&) = delete;
  virtual ~OVRAReferenceCount();

  virtual int RaiseReference();
  // Destroys the object when the last reference goes; returns the count left.
  virtual int LowerReference();
  virtual OVRAResult GetName(OVRAString& name) const;

  int GetReferenceCount() const { return m_count.load(); }

private:
  std::atomic<int> m_count{1};
};

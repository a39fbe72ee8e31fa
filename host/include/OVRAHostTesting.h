// Switches that let tests observe the host stand-in and inject its failures.
// They hold per thread, so tests running in parallel do not see each other's.
#pragma once
#include <functional>
#include <string>

#include "OVRAHostExport.h"
#include "OVRAResult.h"

class OVRADocument;
class OVRARepresentation;
class OVRARepType;

namespace OVRAHostTesting {

struct Hooks {
  // Replaces the library lookup of OVRARepresentation::LoadRepresentation when set.
  std::function<OVRAResult(const char* library, const char* factory, OVRADocument* document,
                           OVRARepresentation*& representation, OVRARepType& type, bool flag)>
      loadRepresentation;
  // OVRADocument::GetFileHeader answers with this code and no record.
  int32_t getFileHeaderResult = OVRA_SUCCESS;
  // OVRADocument::InitializeFileHeader creates nothing and fails.
  bool refuseFileHeaderCreation = false;
  // OVRAFilePath::GetLastModificationDate fails.
  bool failModificationDate = false;
  // The header record's setters fail for this key.
  std::string failSetterKey;
};

OVRAHOST_API Hooks& Current();

// Restores the default hooks of this thread when it goes out of scope.
struct ScopedHooks {
  ScopedHooks() { Current() = Hooks(); }
  ~ScopedHooks() { Current() = Hooks(); }
  Hooks& operator*() { return Current(); }
  Hooks* operator->() { return &Current(); }
};

}  // namespace OVRAHostTesting

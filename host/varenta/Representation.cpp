#include <dlfcn.h>

#include <string>

#include "OVRAHostTesting.h"
#include "OVRARepresentation.h"

OVRAResult OVRARepresentation::LoadRepresentation(const char* library, const char* factory,
                                                  OVRADocument* document,
                                                  OVRARepresentation*& representation,
                                                  OVRARepType& type, bool flag) {
  const auto& hook = OVRAHostTesting::Current().loadRepresentation;
  if (hook) return hook(library, factory, document, representation, type, flag);
  if (!library || !factory) return OVRA_FAILURE;

  const std::string file = std::string("lib") + library + ".so";
  // The library stays loaded: the objects it makes live on after this call.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return OVRA_FAILURE;
  auto make = reinterpret_cast<Factory>(::dlsym(handle, factory));
  if (!make) return OVRA_FAILURE;
  return make(document, type, flag, representation);
}

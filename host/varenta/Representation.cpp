/*
 * Makes a representation by calling a factory function found by name in a library opened at run
 * time, unless a test hook is set and answers instead.
 */
#include <string>

#include "OVRAHostTesting.h"
#include "OVRALibrary.h"
#include "OVRARepresentation.h"

OVRAResult OVRARepresentation::LoadRepresentation(const char* library, const char* factory,
                                                  OVRADocument* document,
                                                  OVRARepresentation*& representation,
                                                  OVRARepType& type, bool flag) {
  const auto& hook = OVRAHostTesting::Current().loadRepresentation;
  // Comes before the null check, so a hook also receives null names and must cope with them.
  if (hook) return hook(library, factory, document, representation, type, flag);
  if (!library || !factory) return OVRA_FAILURE;

  OVRALibrary loaded(OVRALibrary::FileName(library));
  if (!loaded.IsOpen()) return OVRA_FAILURE;
  auto make = reinterpret_cast<Factory>(loaded.Find(factory));
  if (!make) return OVRA_FAILURE;
  // The library stays loaded: the objects it makes live on after this call.
  loaded.Keep();
  return make(document, type, flag, representation);
}

// Export macros of the host stand-in's two libraries: OVRABase (results,
// strings, files, units, formatters, libraries) and OVRAVarenta (documents,
// header records, representations). On Windows each exports its own symbols
// and imports the other's; elsewhere both are simply visible.
#pragma once
#if defined(_WIN32)
#  ifdef OVRABase_EXPORTS
#    define OVRAHOST_API __declspec(dllexport)
#  else
#    define OVRAHOST_API __declspec(dllimport)
#  endif
#  ifdef OVRAVarenta_EXPORTS
#    define OVRAVARENTA_API __declspec(dllexport)
#  else
#    define OVRAVARENTA_API __declspec(dllimport)
#  endif
#else
#  define OVRAHOST_API __attribute__((visibility("default")))
#  define OVRAVARENTA_API __attribute__((visibility("default")))
#endif

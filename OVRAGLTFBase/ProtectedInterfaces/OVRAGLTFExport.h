// The module's one export macro: everything else stays hidden. On Windows the
// module's own build exports what it marks and every user imports it.
#pragma once
#if defined(_WIN32)
#  ifdef OVRAGLTFBase_EXPORTS
#    define OVRAGLTF_EXPORT __declspec(dllexport)
#  else
#    define OVRAGLTF_EXPORT __declspec(dllimport)
#  endif
#else
#  define OVRAGLTF_EXPORT __attribute__((visibility("default")))
#endif

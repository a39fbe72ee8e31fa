// The two forms of a glTF file, told apart by the file's last extension in
// any case: .gltf the JSON text, .glb the binary container.
#pragma once
#include <OVRAFile.h>
#include <OVRAString.h>

namespace ovra::document {

inline bool IsJsonForm(const OVRAFilePath& path) { return path.HasLastExtensionIgnoringCase(OVRAString(L"GLTF")); }
inline bool IsBinaryForm(const OVRAFilePath& path) { return path.HasLastExtensionIgnoringCase(OVRAString(L"GLB")); }

}  // namespace ovra::document

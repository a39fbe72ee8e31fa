// The module's one export macro: everything else stays hidden.
#pragma once
#define OVRAGLTF_EXPORT __attribute__((visibility("default")))

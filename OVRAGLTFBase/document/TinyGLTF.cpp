// The module's one copy of the glTF library's implementation, compiled with the
// module's hidden visibility so that no other copy in the process can interpose.
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>

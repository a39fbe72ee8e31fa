# The release of the glTF library whose header is in TINYGLTF_INCLUDE_DIR, as
# OVRA_TINYGLTF_RELEASE_TEXT (2.9.5) and OVRA_TINYGLTF_RELEASE_NUMBER (20905).
# The save calls serialisers inside the library's implementation, which change
# from release to release without notice, so only the releases whose output the
# save tests have matched byte for byte are accepted; any other stops here.
set(OVRA_TINYGLTF_KNOWN_RELEASES 2.7.0 2.9.5)

# 2.7.0's header names its release first in its version history; 2.9's names
# only its series ("v2.9.*"), and the exact release then comes from the CMake
# package installed with that very header.
file(STRINGS ${TINYGLTF_INCLUDE_DIR}/tiny_gltf.h OVRA_TINYGLTF_VERSION_LINE
  REGEX "^//( +Version:)? +- v[0-9]+\\.[0-9]+\\.([0-9]+|\\*)" LIMIT_COUNT 1)
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.([0-9]+|\\*)" OVRA_TINYGLTF_RELEASE_TEXT "${OVRA_TINYGLTF_VERSION_LINE}")
if(OVRA_TINYGLTF_RELEASE_TEXT MATCHES "\\*$")
  string(REPLACE "*" "" OVRA_TINYGLTF_SERIES "${OVRA_TINYGLTF_RELEASE_TEXT}")
  find_package(TinyGLTF CONFIG QUIET)
  set(OVRA_TINYGLTF_PACKAGE_INCLUDE "")
  if(TARGET TinyGLTF::TinyGLTF)
    get_target_property(OVRA_TINYGLTF_PACKAGE_INCLUDE TinyGLTF::TinyGLTF INTERFACE_INCLUDE_DIRECTORIES)
  endif()
  if(TinyGLTF_VERSION MATCHES "^${OVRA_TINYGLTF_SERIES}" AND TINYGLTF_INCLUDE_DIR IN_LIST OVRA_TINYGLTF_PACKAGE_INCLUDE)
    set(OVRA_TINYGLTF_RELEASE_TEXT ${TinyGLTF_VERSION})
  endif()
endif()

if(NOT OVRA_TINYGLTF_RELEASE_TEXT IN_LIST OVRA_TINYGLTF_KNOWN_RELEASES)
  string(REPLACE ";" " or " OVRA_TINYGLTF_KNOWN_TEXT "${OVRA_TINYGLTF_KNOWN_RELEASES}")
  message(FATAL_ERROR "tinygltf ${OVRA_TINYGLTF_KNOWN_TEXT} is required (libtinygltf-dev of Debian 12 or 13), but "
    "${TINYGLTF_INCLUDE_DIR}/tiny_gltf.h is release '${OVRA_TINYGLTF_RELEASE_TEXT}'. The save relies on internals "
    "of the library's writer (see OVRAGLTFBase/writer/GltfLibrary.h): port them, and pass the save tests' "
    "byte-for-byte comparison with the library's writer, before adding a release to cmake/GltfLibraryRelease.cmake.")
endif()
message(STATUS "tinygltf ${OVRA_TINYGLTF_RELEASE_TEXT}: ${TINYGLTF_INCLUDE_DIR}/tiny_gltf.h")

string(REPLACE "." ";" OVRA_TINYGLTF_PARTS ${OVRA_TINYGLTF_RELEASE_TEXT})
list(GET OVRA_TINYGLTF_PARTS 0 OVRA_TINYGLTF_MAJOR)
list(GET OVRA_TINYGLTF_PARTS 1 OVRA_TINYGLTF_MINOR)
list(GET OVRA_TINYGLTF_PARTS 2 OVRA_TINYGLTF_PATCH)
math(EXPR OVRA_TINYGLTF_RELEASE_NUMBER "${OVRA_TINYGLTF_MAJOR} * 10000 + ${OVRA_TINYGLTF_MINOR} * 100 + ${OVRA_TINYGLTF_PATCH}")

# Installing the tool with the module and the host stand-in, and the Debian
# package made from that install. The libraries go to a folder of their own
# (they are the tool's, not the system's), which every run path names relative
# to the file that carries it, so an install works wherever it is put and
# whether or not the build folder is still there.
include(GNUInstallDirs)
set(OVRA_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/ovra-gltf)
file(RELATIVE_PATH OVRA_BIN_TO_LIBS /${CMAKE_INSTALL_BINDIR} /${OVRA_PRIVATE_LIBDIR})

set_target_properties(ovra-gltf PROPERTIES INSTALL_RPATH "$ORIGIN/${OVRA_BIN_TO_LIBS}")
set_target_properties(OVRAGLTFBase OVRABase OVRAVarenta PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ovra-gltf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS OVRAGLTFBase OVRABase OVRAVarenta LIBRARY DESTINATION ${OVRA_PRIVATE_LIBDIR})

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
# `cpack -G DEB` in the build folder: ovra-gltf_VERSION_ARCH.deb, installed
# under /usr, its dependencies read from the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME ovra-gltf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "OVRAGLTFBase maintainers <maintainers@ovra-gltf.invalid>")
if(OVRA_WITH_CAD)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Writes glTF 2.0 files from STL, STEP and IGES through the OVRAGLTFBase module")
else()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Writes glTF 2.0 files from STL through the OVRAGLTFBase module")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# As Debian packages ship binaries: the debugging symbols stay in the build.
set(CPACK_STRIP_FILES ON)
# The module and the host stand-in come with the package: dpkg-shlibdeps finds
# them in the package's own tree instead of looking for packages that provide them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/OVRAGLTFBase ${CMAKE_BINARY_DIR}/host)
set(CPACK_GENERATOR DEB)
include(CPack)

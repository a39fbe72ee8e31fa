# Cross-build for 64-bit Windows with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-x86-64-posix: the POSIX thread model, which std::thread needs).
# Programs built with it run under Wine's wine64 (Debian's wine64), which CTest
# uses as the emulator, in a Wine prefix of the build folder's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(OVRA_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${OVRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OVRA_MINGW_TRIPLET}-g++-posix)

# Libraries and packages of the target only; programs of the build machine.
# Headers of the build machine too: the header-only libraries (glTF library,
# JSON, stb) come from Debian's own include folder.
set(CMAKE_FIND_ROOT_PATH /usr/${OVRA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(OVRA_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(OVRA_WINE64)
  set(OVRA_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${OVRA_WINEPREFIX} WINEDEBUG=-all ${OVRA_WINE64})
endif()

# Header-only packages of the build machine, whose CMake configurations name
# no library of its own.
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "")
set(CLI11_DIR /usr/share/cmake/CLI11 CACHE PATH "")

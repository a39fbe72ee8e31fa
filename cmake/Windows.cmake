# What the Windows build adds: every program and DLL in one folder, since a
# program finds its DLLs beside it; the compiler's runtime DLLs copied there,
# so that the tool runs as it is; and the Wine prefix the tests run in.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# OVRAGLTFBase.dll, as the host names it, not libOVRAGLTFBase.dll.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
# The wide-character API throughout, no min/max macros, Windows 7's API (for
# the file information calls the save uses); one object file holds the glTF
# library's many template instantiations only with the big object format.
# The C library's math header names M_PI only when asked.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0601 _USE_MATH_DEFINES)
add_compile_options(-Wa,-mbig-obj)
# Debian's header-only libraries sit in the build machine's include folder,
# beside its C library's headers: searched after the target's own headers,
# and never passed as any target's include folder.
list(APPEND CMAKE_C_IMPLICIT_INCLUDE_DIRECTORIES /usr/include)
list(APPEND CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES /usr/include)
add_compile_options(-idirafter /usr/include)

foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "The compiler's runtime ${runtime} was not found")
  endif()
  file(COPY ${found} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endforeach()

# Every test runs through the emulator in this prefix; made once, before the
# build runs the test programs to list their tests.
if(OVRA_WINEPREFIX AND NOT EXISTS ${OVRA_WINEPREFIX}/system.reg)
  message(STATUS "Creating the Wine prefix ${OVRA_WINEPREFIX}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
    RESULT_VARIABLE booted OUTPUT_QUIET ERROR_QUIET TIMEOUT 300)
  if(NOT booted EQUAL 0 OR NOT EXISTS ${OVRA_WINEPREFIX}/system.reg)
    message(FATAL_ERROR "wineboot could not create the Wine prefix ${OVRA_WINEPREFIX}")
  endif()
endif()

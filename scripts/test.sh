#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
# OVRA_SANITIZE=address,undefined (or thread) builds a sanitized tree instead.
# OVRA_PLATFORM=windows cross-builds for Windows with MinGW-w64 into
# build-windows/ and runs the tests there under Wine.
# OVRA_WITH_CAD=OFF builds and tests without Open CASCADE, into build-nocad/.
set -euo pipefail
platform=${OVRA_PLATFORM:-linux}
case "$platform" in
  linux) ;;
  windows)
    [ -z "${OVRA_SANITIZE:-}" ] || { echo "OVRA_SANITIZE is for the Linux build" >&2; exit 2; }
    # Nor is there a Windows build of Open CASCADE to build with.
    export OVRA_WITH_CAD=${OVRA_WITH_CAD:-OFF}
    export OVRA_EXTRA_PACKAGES="${OVRA_EXTRA_PACKAGES:-} g++-mingw-w64-x86-64-posix wine64 googletest" ;;
  *) echo "OVRA_PLATFORM is linux or windows, not $platform" >&2; exit 2 ;;
esac
# shellcheck source-path=SCRIPTDIR source=common.sh
. "$(dirname "$0")/common.sh"
ovra_deps
sanitize=${OVRA_SANITIZE:-}
if [ "$platform" = windows ]; then
  build=$(ovra_build_dir -windows)
  platform_args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DOVRA_BUILD_BENCH=OFF)
  # One Wine server for the build's test listing and every test, in the
  # prefix the configuration makes; no display is needed.
  export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all
  trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
else
  build=$(ovra_build_dir "${sanitize:+-${sanitize//,/-}}")
  platform_args=()
fi
ovra_configure "$build" -DOVRA_WERROR=ON -DOVRA_SANITIZE="$sanitize" "${platform_args[@]}"
if [ "$platform" = windows ]; then
  # Wine's own services come up once here: programs started in parallel on
  # a server that has none yet can wait for them for ever.
  /usr/lib/wine/wineserver -p
  /usr/lib/wine/wine64 wineboot
fi
ovra_build "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$jobs"

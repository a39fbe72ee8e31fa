#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
# OVRA_SANITIZE=address,undefined (or thread) builds a sanitized tree instead.
# OVRA_PLATFORM=windows cross-builds for Windows with MinGW-w64 into
# build-windows/ and runs the tests there under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
platform=${OVRA_PLATFORM:-linux}
case "$platform" in
  linux) ;;
  windows)
    [ -z "${OVRA_SANITIZE:-}" ] || { echo "OVRA_SANITIZE is for the Linux build" >&2; exit 2; }
    export OVRA_EXTRA_PACKAGES="${OVRA_EXTRA_PACKAGES:-} g++-mingw-w64-x86-64-posix wine64 googletest" ;;
  *) echo "OVRA_PLATFORM is linux or windows, not $platform" >&2; exit 2 ;;
esac
"$root/scripts/deps.sh"
sanitize=${OVRA_SANITIZE:-}
jobs=$(nproc 2>/dev/null || echo 2)
if [ "$platform" = windows ]; then
  build=${OVRA_BUILD_DIR:-$root/build-windows}
  platform_args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DOVRA_BUILD_BENCH=OFF)
  # One Wine server for the build's test listing and every test, in the
  # prefix the configuration makes; no display is needed.
  export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all
  trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
else
  build=${OVRA_BUILD_DIR:-$root/build${sanitize:+-${sanitize//,/-}}}
  platform_args=()
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVRA_WERROR=ON \
      -DOVRA_SANITIZE="$sanitize" "${platform_args[@]}" ${OVRA_CMAKE_ARGS:-}
if [ "$platform" = windows ]; then
  # Wine's own services come up once here: programs started in parallel on
  # a server that has none yet can wait for them for ever.
  /usr/lib/wine/wineserver -p
  /usr/lib/wine/wine64 wineboot
fi
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$jobs"

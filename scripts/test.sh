#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
# OVRA_SANITIZE=address,undefined (or thread) builds a sanitized tree instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
sanitize=${OVRA_SANITIZE:-}
build=${OVRA_BUILD_DIR:-$root/build${sanitize:+-${sanitize//,/-}}}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVRA_WERROR=ON \
      -DOVRA_SANITIZE="$sanitize" ${OVRA_CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$jobs"

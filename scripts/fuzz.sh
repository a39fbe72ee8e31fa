#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (address and
# undefined-behaviour sanitizers) and fuzzes each for OVRA_FUZZ_SECONDS
# (default 60) through CTest. The corpus each run grows stays in the build tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
OVRA_FUZZ=ON "$root/scripts/deps.sh"
build=${OVRA_BUILD_DIR:-$root/build-fuzz}
jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVRA_WERROR=ON \
      -DOVRA_FUZZ=ON -DOVRA_BUILD_BENCH=OFF -DOVRA_FUZZ_SECONDS="${OVRA_FUZZ_SECONDS:-60}"
targets=$(cd "$root/tests/fuzz" && ls -- *_fuzz.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" -L fuzz --output-on-failure -j "$jobs"

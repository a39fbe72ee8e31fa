#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (address and
# undefined-behaviour sanitizers) and fuzzes each for OVRA_FUZZ_SECONDS
# (default 60) through CTest. The corpus each run grows stays in the build tree.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
. "$(dirname "$0")/common.sh"
OVRA_FUZZ=ON ovra_deps
build=$(ovra_build_dir -fuzz)
CC=clang CXX=clang++ ovra_configure "$build" -DOVRA_WERROR=ON -DOVRA_FUZZ=ON -DOVRA_BUILD_BENCH=OFF \
  -DOVRA_FUZZ_SECONDS="${OVRA_FUZZ_SECONDS:-60}"
fuzz_targets=$(cd "$root/tests/fuzz" && ls -- *_fuzz.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086 # one target a word
ovra_build "$build" $fuzz_targets
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" -L fuzz --output-on-failure -j "$jobs"

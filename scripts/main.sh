#!/usr/bin/env bash
# The main job: installs what is missing, builds the tool and writes the sample
# assembly through the module. Usage: bash scripts/main.sh [OUT.glb|OUT.gltf]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=${OVRA_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${OVRA_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target ovra-gltf
out=$(realpath -m "${1:-$root/sample.glb}")
"$build/tools/ovra-gltf/ovra-gltf" sample "$out"
echo
echo "The sample assembly is in $out"
echo "Convert an STL file with: $build/tools/ovra-gltf/ovra-gltf convert IN.stl OUT.glb"

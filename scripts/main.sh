#!/usr/bin/env bash
# The main job: installs what is missing, builds the tool and writes the sample
# assembly through the module. Usage: bash scripts/main.sh [OUT.glb|OUT.gltf]
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
. "$(dirname "$0")/common.sh"
ovra_deps
build=$(ovra_build_dir)
ovra_configure "$build"
ovra_build "$build" ovra-gltf
out=$(realpath -m "${1:-$root/sample.glb}")
"$build/tools/ovra-gltf/ovra-gltf" sample "$out"
echo
echo "The sample assembly is in $out"
echo "Convert an STL file with: $build/tools/ovra-gltf/ovra-gltf convert IN.stl OUT.glb"

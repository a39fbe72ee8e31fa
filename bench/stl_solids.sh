#!/usr/bin/env bash
# The cost of many STL solids: N one-facet solids beside the same N facets as
# one solid (the anchor), converted by the tool in one run: wall time, peak
# memory and output size of each, and their ratios.
# Usage: bash bench/stl_solids.sh [N]   (default 1000000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OVRA_BUILD_DIR:-$root/build}
n=${1:-1000000}
OVRA_EXTRA_PACKAGES=time "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target ovra-gltf >/dev/null
tool=$build/tools/ovra-gltf/ovra-gltf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
facet='  facet normal 0 0 1\n   outer loop\n    vertex %d 0 0\n    vertex %d 1 0\n    vertex %d 1 1\n   endloop\n  endfacet\n'
awk -v n="$n" -v f="$facet" 'BEGIN { for (i = 0; i < n; i++) printf "solid s%d\n" f "endsolid s%d\n", i, i, i + 1, i, i }' >"$work/solids.stl"
awk -v n="$n" -v f="$facet" 'BEGIN { print "solid one"; for (i = 0; i < n; i++) printf f, i, i + 1, i; print "endsolid one" }' >"$work/one.stl"
printf '%-8s %10s %9s %10s %10s\n' input "input MiB" "wall s" "peak MiB" "GLB MiB"
for file in solids one; do
  /usr/bin/time -f '%e %M' -o "$work/time" "$tool" convert -q "$work/$file.stl" "$work/$file.glb" 2>/dev/null
  read -r wall peak <"$work/time"
  echo "$file $(stat -c %s "$work/$file.stl") $wall $peak $(stat -c %s "$work/$file.glb")"
done | awk '{ printf "%-8s %10.1f %9.2f %10.1f %10.1f\n", $1, $2 / 1048576, $3, $4 / 1024, $5 / 1048576
              w[NR] = $3; p[NR] = $4; g[NR] = $5 }
            END { printf "ratio    %10s %9.2f %10.2f %10.2f   (solids / one)\n", "", w[1] / w[2], p[1] / p[2], g[1] / g[2] }'

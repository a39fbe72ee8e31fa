#!/usr/bin/env bash
# How the STEP reader's time grows with the placements of one part in one
# assembly: the tool's wall time and peak memory for each count, and the time
# per placement, which grows with the count where the reader's cost is quadratic.
# Usage: bash bench/cad_placements.sh [COUNT...]   (default 1000 2000 4000 8000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OVRA_BUILD_DIR:-$root/build}
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 2000 4000 8000)
OVRA_EXTRA_PACKAGES=time "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target cad_convert ovra-gltf >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-11s %10s %10s %12s %18s\n' placements "file MiB" "wall s" "peak MiB" "ms per placement"
for n in "${counts[@]}"; do
  "$build/bench/cad_convert" placements "$n" "$work/p.step"
  /usr/bin/time -f '%e %M' -o "$work/time" "$build/tools/ovra-gltf/ovra-gltf" convert -q "$work/p.step" "$work/p.glb"
  read -r wall peak <"$work/time"
  awk -v n="$n" -v size="$(stat -c %s "$work/p.step")" -v wall="$wall" -v peak="$peak" \
    'BEGIN { printf "%-11d %10.1f %10.2f %12.1f %18.3f\n", n, size / 1048576, wall, peak / 1024, wall * 1000 / n }'
done

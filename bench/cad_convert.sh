#!/usr/bin/env bash
# CAD conversion beside Open CASCADE's own glTF writer, on STEP files the
# benchmark generates (an assembly of many instances, a part of many faces):
# read, mesh and write times (median of RUNS runs each, alternating), peak
# memory after each phase, output size and triangles, and the tool's ratios.
# Usage: bash bench/cad_convert.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OVRA_BUILD_DIR:-$root/build}
runs=${1:-5}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target cad_convert >/dev/null
bench=$build/bench/cad_convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" generate "$work"

for file in assembly faces; do
  for ((i = 0; i < runs; i++)); do
    for mode in tool anchor; do "$bench" "$mode" "$work/$file.step" "$work/$file-$mode.glb"; done
  done
done | awk -v runs="$runs" '
  # mode file read mesh write peakRead peakMesh peakWrite bytes stored placed
  { key = $2 " " $1; n[key]++; for (f = 3; f <= 5; f++) t[key, f, n[key]] = $f
    peakRead[key] = $6; peakMesh[key] = $7; peak[key] = $8; bytes[key] = $9; stored[key] = $10; placed[key] = $11 }
  function median(key, f,   i, j, v, tmp, m) {
    m = n[key]; for (i = 1; i <= m; i++) v[i] = t[key, f, i]
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] < v[i]) { tmp = v[i]; v[i] = v[j]; v[j] = tmp }
    return (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2 }
  END {
    printf "%-14s %-6s %8s %8s %8s %8s %23s %10s %10s %10s\n", "file", "writer", "read ms", "mesh ms", "write ms", "total ms", "peak MiB: read mesh write", "bytes", "stored tri", "placed tri"
    split("assembly.step faces.step", files, " ")
    for (k = 1; k <= 2; k++) {
      for (w = 1; w <= 2; w++) {
        mode = (w == 1) ? "tool" : "anchor"; key = files[k] " " mode
        r = median(key, 3); m = median(key, 4); x = median(key, 5); total[mode] = r + m + x; wr[mode] = x
        printf "%-14s %-6s %8.0f %8.0f %8.0f %8.0f %7.1f %7.1f %7.1f %10d %10d %10d\n", files[k], mode, r, m, x, r + m + x, peakRead[key], peakMesh[key], peak[key], bytes[key], stored[key], placed[key]
        pk[mode] = peak[key]; by[mode] = bytes[key]
      }
      printf "%-14s %-6s %35s %8.2f %23.2f %10.2f   (tool / anchor; write %.2f)\n", files[k], "ratio", "", total["tool"] / total["anchor"], pk["tool"] / pk["anchor"], by["tool"] / by["anchor"], wr["tool"] / wr["anchor"]
    }
  }'

#!/usr/bin/env bash
# CAD conversion beside Open CASCADE's own glTF writer, in two parts.
# 1. On STEP files the benchmark generates (an assembly of many instances, a
#    part of many faces): read, mesh and write times (median of RUNS runs
#    each, alternating), peak memory after each phase, output size and
#    triangles, and the tool's ratios.
# 2. On real STEP models, every EVERY-th of Debian's kicad-packages3d
#    (downloaded with apt-get download and unpacked outside the repository,
#    in WORK, kept for the next run): the tool's batch with -j = cores beside
#    Open CASCADE's reader, mesher (0.01 mm, 0.5 rad) and writer run on the
#    same files by xargs -P with the same count (wall time, median of RUNS;
#    peak resident memory of the largest process of each); the largest model
#    24 times in one batch beside once; and each file's triangles at both
#    sides' defaults.
# Usage: bash bench/cad_convert.sh [RUNS [WORK [EVERY]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OVRA_BUILD_DIR:-$root/build}
runs=${1:-5}
cache=${2:-${TMPDIR:-/tmp}/ovra-cad-bench}
every=${3:-25}
OVRA_EXTRA_PACKAGES=time "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target cad_convert ovra-gltf >/dev/null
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

# --- 2. real models ---------------------------------------------------------------
tool=$build/tools/ovra-gltf/ovra-gltf
cores=$(nproc 2>/dev/null || echo 2)
models=$cache/kicad-$every
if [ ! -f "$models/list.txt" ]; then
  mkdir -p "$cache"
  compgen -G "$cache/kicad-packages3d_*.deb" >/dev/null || (cd "$cache" && apt-get download kicad-packages3d >/dev/null)
  deb=$(compgen -G "$cache/kicad-packages3d_*.deb")
  mkdir -p "$models"
  # awk reads to the end, so that no writer in the pipe dies of a closed pipe.
  dpkg-deb -c "$deb" | awk -v n="$every" '$6 ~ /\.step$/ && k++ % n == n - 1 {print $6}' >"$models/list.new"
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$models" -T "$models/list.new"
  mv "$models/list.new" "$models/list.txt"
fi
library=$models/usr/share/kicad/3dmodels
count=$(wc -l <"$models/list.txt")
seconds() { awk '{print $1}' "$1"; }
peak() { awk '{printf "%.0f", $2 / 1024}' "$1"; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The anchor writes each model where the tool's batch does: the same subfolder, NAME.glb.
(cd "$library" && find . -name '*.step' | sort | while read -r f; do
  printf '%s\n%s\n' "$library/$f" "$work/anchor/${f%.step}.glb"; done) >"$work/pairs.txt"
: >"$work/tool.times"
: >"$work/anchor.times"
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/tool" "$work/anchor"
  /usr/bin/time -f "%e %M" -o "$work/t" "$tool" convert -q -j "$cores" -o "$work/tool" "$library" || true
  cat "$work/t" >>"$work/tool.times"
  (cd "$library" && find . -type d) | (mkdir -p "$work/anchor" && cd "$work/anchor" && xargs -d '\n' mkdir -p)
  /usr/bin/time -f "%e %M" -o "$work/a" xargs -d '\n' -P "$cores" -n 2 "$bench" occt <"$work/pairs.txt" || true
  cat "$work/a" >>"$work/anchor.times"
done
tool_s=$(awk '{print $1}' "$work/tool.times" | median)
anchor_s=$(awk '{print $1}' "$work/anchor.times" | median)
tool_mib=$(sort -k2 -g "$work/tool.times" | tail -1 | awk '{printf "%.0f", $2 / 1024}')
anchor_mib=$(sort -k2 -g "$work/anchor.times" | tail -1 | awk '{printf "%.0f", $2 / 1024}')
echo
echo "$count KiCad models (every $every-th STEP file of kicad-packages3d), $cores at a time, median of $runs runs:"
printf '%-40s %10s %16s\n' "" "wall s" "peak MiB (largest process)"
printf '%-40s %10.2f %16s\n' "ovra-gltf convert -j $cores -o OUT LIBRARY" "$tool_s" "$tool_mib"
printf '%-40s %10.2f %16s\n' "xargs -P $cores cad_convert occt" "$anchor_s" "$anchor_mib"
awk -v t="$tool_s" -v a="$anchor_s" -v tm="$tool_mib" -v am="$anchor_mib" \
  'BEGIN {printf "ratio tool / anchor: wall %.2f (goal <= 1.2), peak %.2f (goal <= 1.5)\n", t / a, tm / am}'

# The largest model, 24 times in one batch beside once: the batch's peak is one conversion's.
largest=$(cd "$library" && find . -name '*.step' -printf '%s %p\n' | sort -g | tail -1 | cut -d' ' -f2-)
rm -rf "$work/repeat" && mkdir -p "$work/repeat"
for ((k = 0; k < 24; k++)); do ln -s "$library/$largest" "$work/repeat/copy-$k.step"; done
/usr/bin/time -f "%e %M" -o "$work/one" "$tool" convert -q "$library/$largest" "$work/one.glb"
/usr/bin/time -f "%e %M" -o "$work/many" "$tool" convert -q -j "$cores" -o "$work/repeat-out" "$work/repeat"
/usr/bin/time -f "%e %M" -o "$work/occt-one" "$bench" occt "$library/$largest" "$work/occt-one.glb"
echo "largest model ${largest#./} ($(($(stat -L -c %s "$library/$largest") / 1024)) KiB): peak MiB once $(peak "$work/one"), 24 times in one batch $(peak "$work/many"), anchor once $(peak "$work/occt-one")"

# Each file's triangles, every placed one counted, at both sides' defaults.
(cd "$work/tool" && find . -name '*.glb' | sort | xargs "$bench" count) >"$work/tool.count"
(cd "$work/anchor" && find . -name '*.glb' | sort | xargs "$bench" count) >"$work/anchor.count"
awk 'NR == FNR {anchor[$1] = $3; next}
  ($1 in anchor) && anchor[$1] > 0 {
    r = $3 / anchor[$1]; n++; lg += log(r); t += $3; a += anchor[$1]
    if (n == 1 || r < lo) {lo = r; lof = $1} if (n == 1 || r > hi) {hi = r; hif = $1}
    if (r > 3 || r < 1 / 3) out++ }
  END {
    printf "triangles tool / anchor over %d files: least %.2f (%s), most %.2f (%s), geometric mean %.2f, all %.2f; outside 1/3..3: %d\n", n, lo, lof, hi, hif, exp(lg / n), t / a, out + 0 }' \
  "$work/anchor.count" "$work/tool.count"
echo "files: tool $(find "$work/tool" -name '*.glb' | wc -l), anchor $(find "$work/anchor" -name '*.glb' | wc -l) of $count"

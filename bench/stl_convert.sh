#!/usr/bin/env bash
# Converts one generated binary STL of 10^6 triangles to GLB with ovra-gltf and
# with assimp, side by side, and prints wall time and peak memory of both and
# their ratios (best of RUNS runs each). Installs assimp-utils and GNU time
# when missing and builds the tool first. OVRA_BASELINE_TOOL names another
# build of ovra-gltf (an earlier commit's) to measure in the same run.
# Usage: bash bench/stl_convert.sh [TRIANGLES [RUNS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OVRA_BUILD_DIR:-$root/build}
triangles=${1:-1000000}
runs=${2:-3}
OVRA_EXTRA_PACKAGES="assimp-utils time" "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target ovra-gltf >/dev/null
tool=$build/tools/ovra-gltf/ovra-gltf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A wavy height field of (triangles / 2) quads, every facet with its normal.
perl -e '
  my ($n, $path) = @ARGV;
  my $cols = int(sqrt($n / 2)) || 1; my $rows = int(($n / 2 + $cols - 1) / $cols);
  open(my $f, ">:raw", $path) or die "$path: $!";
  print $f pack("a80 V", "binary STL height field", $n);
  sub h { my ($x, $y) = @_; return 0.05 * sin($x * 0.3) * cos($y * 0.2) }
  my $written = 0;
  for my $r (0 .. $rows - 1) { for my $c (0 .. $cols - 1) {
    my @p = ([$c, $r], [$c + 1, $r], [$c + 1, $r + 1], [$c, $r + 1]);
    for my $t ([0, 1, 2], [0, 2, 3]) {
      last if $written == $n;
      my @v = map { [$p[$_][0], $p[$_][1], h(@{$p[$_]})] } @$t;
      my @a = map { $v[1][$_] - $v[0][$_] } 0 .. 2; my @b = map { $v[2][$_] - $v[0][$_] } 0 .. 2;
      my @nn = ($a[1]*$b[2] - $a[2]*$b[1], $a[2]*$b[0] - $a[0]*$b[2], $a[0]*$b[1] - $a[1]*$b[0]);
      my $l = sqrt($nn[0]**2 + $nn[1]**2 + $nn[2]**2) || 1;
      print $f pack("f<3 f<9 v", (map { $_ / $l } @nn), (map { @$_ } @v), 0);
      $written++;
    }
  } }
  close($f) or die;
' "$triangles" "$work/in.stl"

# Prints "seconds kilobytes" of the best of $runs runs (least time, and least peak).
measure() {
  local best_time="" best_kb=""
  for _ in $(seq "$runs"); do
    rm -f "$work/out.glb"
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
    [ -s "$work/out.glb" ] || { echo "no output from: $*" >&2; exit 1; }
    read -r t kb <"$work/time.txt"
    if [ -z "$best_time" ] || awk "BEGIN{exit !($t < $best_time)}"; then best_time=$t; fi
    if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb=$kb; fi
  done
  echo "$best_time $best_kb $(stat -c %s "$work/out.glb")"
}

read -r ours_s ours_kb ours_bytes < <(measure "$tool" convert "$work/in.stl" "$work/out.glb")
read -r assimp_s assimp_kb assimp_bytes < <(measure assimp export "$work/in.stl" "$work/out.glb")
baseline=${OVRA_BASELINE_TOOL:-}
if [ -n "$baseline" ]; then
  read -r base_s base_kb base_bytes < <(measure "$baseline" convert "$work/in.stl" "$work/out.glb")
fi
stl_bytes=$(stat -c %s "$work/in.stl")

echo "binary STL: $triangles triangles, $((stl_bytes / 1048576)) MiB; best of $runs runs each"
printf '%-10s %10s %14s %12s\n' tool "wall (s)" "peak RSS (MiB)" "GLB (MiB)"
printf '%-10s %10.2f %14.1f %12.1f\n' ovra-gltf "$ours_s" "$(awk "BEGIN{print $ours_kb/1024}")" \
  "$(awk "BEGIN{print $ours_bytes/1048576}")"
printf '%-10s %10.2f %14.1f %12.1f\n' assimp "$assimp_s" "$(awk "BEGIN{print $assimp_kb/1024}")" \
  "$(awk "BEGIN{print $assimp_bytes/1048576}")"
awk -v a="$assimp_s" -v o="$ours_s" -v am="$assimp_kb" -v om="$ours_kb" 'BEGIN {
  printf "assimp / ovra-gltf: %.1fx the time, %.1fx the memory\n", (o > 0 ? a / o : 0), am / om }'
if [ -n "$baseline" ]; then
  printf '%-10s %10.2f %14.1f %12.1f\n' baseline "$base_s" "$(awk "BEGIN{print $base_kb/1024}")" \
    "$(awk "BEGIN{print $base_bytes/1048576}")"
  awk -v b="$base_s" -v o="$ours_s" -v bm="$base_kb" -v om="$ours_kb" 'BEGIN {
    printf "ovra-gltf / baseline: %.2fx the time, %.2fx the memory\n", (b > 0 ? o / b : 0), om / bm }'
fi

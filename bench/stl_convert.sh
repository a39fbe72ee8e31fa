#!/usr/bin/env bash
# Converts one generated mesh of 10^6 triangles, as binary and as ASCII STL, to
# GLB with ovra-gltf (welded, the default, and with --normals) and with assimp,
# side by side in one run, and prints wall time, peak memory and output size of
# each, and the time as a multiple of copying the input file (best of RUNS runs
# each). Installs assimp-utils and GNU time when missing and builds the tool.
# OVRA_BASELINE_TOOL names another build of ovra-gltf (an earlier commit's)
# to measure in the same run.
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

# A wavy height field of (triangles / 2) quads, every facet with its normal,
# written in both forms.
perl -e '
  my ($n, $binary, $ascii) = @ARGV;
  my $cols = int(sqrt($n / 2)) || 1; my $rows = int(($n / 2 + $cols - 1) / $cols);
  open(my $b, ">:raw", $binary) or die "$binary: $!";
  open(my $a, ">:raw", $ascii) or die "$ascii: $!";
  print $b pack("a80 V", "binary STL height field", $n);
  print $a "solid height-field\n";
  sub h { my ($x, $y) = @_; return 0.05 * sin($x * 0.3) * cos($y * 0.2) }
  my $written = 0;
  for my $r (0 .. $rows - 1) { for my $c (0 .. $cols - 1) {
    my @p = ([$c, $r], [$c + 1, $r], [$c + 1, $r + 1], [$c, $r + 1]);
    for my $t ([0, 1, 2], [0, 2, 3]) {
      last if $written == $n;
      my @v = map { [$p[$_][0], $p[$_][1], h(@{$p[$_]})] } @$t;
      my @e = map { $v[1][$_] - $v[0][$_] } 0 .. 2; my @f = map { $v[2][$_] - $v[0][$_] } 0 .. 2;
      my @nn = ($e[1]*$f[2] - $e[2]*$f[1], $e[2]*$f[0] - $e[0]*$f[2], $e[0]*$f[1] - $e[1]*$f[0]);
      my $l = sqrt($nn[0]**2 + $nn[1]**2 + $nn[2]**2) || 1;
      @nn = map { $_ / $l } @nn;
      print $b pack("f<3 f<9 v", @nn, (map { @$_ } @v), 0);
      printf $a "  facet normal %.7e %.7e %.7e\n    outer loop\n", @nn;
      printf $a "      vertex %.7e %.7e %.7e\n", @$_ for @v;
      print $a "    endloop\n  endfacet\n";
      $written++;
    }
  } }
  print $a "endsolid height-field\n";
  close($b) or die; close($a) or die;
' "$triangles" "$work/binary.stl" "$work/ascii.stl"

# Prints "seconds kilobytes bytes" of the best of $runs runs (least time, and
# least peak) of a command that writes $work/out. Wall time is taken by the
# shell to the microsecond; GNU time gives the peak resident set.
measure() {
  local best_time="" best_kb=""
  for _ in $(seq "$runs"); do
    rm -f "$work/out"*
    local start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time.txt" "$@" >/dev/null 2>&1
    local t kb out
    t=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.4f", b - a}')
    out=$(ls "$work"/out* 2>/dev/null | head -n 1)
    [ -s "$out" ] || { echo "no output from: $*" >&2; exit 1; }
    read -r kb <"$work/time.txt"
    if [ -z "$best_time" ] || awk "BEGIN{exit !($t < $best_time)}"; then best_time=$t; fi
    if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb=$kb; fi
  done
  echo "$best_time $best_kb $(stat -c %s "$out")"
}

row() {  # form, name, copy seconds, then the command
  local form=$1 name=$2 copy=$3
  shift 3
  read -r s kb bytes < <(measure "$@")
  printf '%-7s %-22s %9.3f %11.1f %11.1f %10.1f\n' "$form" "$name" "$s" "$(awk "BEGIN{print $kb/1024}")" \
    "$(awk "BEGIN{print $bytes/1048576}")" "$(awk -v s="$s" -v c="$copy" 'BEGIN{print (c > 0 ? s / c : 0)}')"
}

echo "$triangles triangles; best of $runs runs each; time in seconds, sizes in MiB"
printf '%-7s %-22s %9s %11s %11s %10s\n' input tool wall "peak RSS" output "x copy"
for form in binary ascii; do
  in=$work/$form.stl
  read -r copy copy_kb bytes < <(measure cp "$in" "$work/out.stl")
  printf '%-7s %-22s %9.3f %11.1f %11.1f %10.1f\n' "$form" "cp (the input)" "$copy" \
    "$(awk "BEGIN{print $copy_kb/1024}")" "$(awk "BEGIN{print $bytes/1048576}")" 1
  row "$form" "ovra-gltf" "$copy" "$tool" convert "$in" "$work/out.glb"
  row "$form" "ovra-gltf --normals" "$copy" "$tool" convert --normals "$in" "$work/out.glb"
  row "$form" "assimp" "$copy" assimp export "$in" "$work/out.glb"
  if [ -n "${OVRA_BASELINE_TOOL:-}" ]; then
    row "$form" "baseline ovra-gltf" "$copy" "$OVRA_BASELINE_TOOL" convert "$in" "$work/out.glb"
  fi
done

#!/usr/bin/env bash
# The web forms side by side in one run: COUNT real STEP models from Debian's
# kicad-packages3d (downloaded with apt-get download and unpacked outside the
# repository, in WORK, kept for the next run) and one generated STL of 10^6
# triangles, each converted plain, --quantize, --compress draco and
# --edges --compress draco, beside gltfpack -cc, gltfpack's default
# (quantized, not compressed) and glTF-Transform's draco applied to the
# tool's plain output (pinned npm packages, bench/web/). Prints total size
# and time of each, as ratios, and the decoded geometry's largest position
# error (three.js with Draco's decoder, beside the plain conversion).
# Times are the least of RUNS runs (default 3).
# Usage: bash bench/web_convert.sh [COUNT [WORK [RUNS]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OVRA_BUILD_DIR:-$root/build}
count=${1:-60}
work=${2:-${TMPDIR:-/tmp}/ovra-web-bench}
runs=${3:-3}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target ovra-gltf >/dev/null
tool=$build/tools/ovra-gltf/ovra-gltf
mkdir -p "$work"

# The anchors, and three.js for decoding, from their lock files.
install_npm() {  # folder, source folder of package.json and package-lock.json
  mkdir -p "$1"
  cp "$2/package.json" "$2/package-lock.json" "$1/"
  [ -d "$1/node_modules" ] || npm ci --no-audit --no-fund --prefix "$1" >/dev/null
}
install_npm "$work/anchors" "$root/bench/web"
install_npm "$work/three" "$root/tests/tool/three"
cp "$root/tests/tool/three/compare.mjs" "$root/tests/tool/three/NodeDracoLoader.mjs" "$work/three/"
gltfpack=$work/anchors/node_modules/.bin/gltfpack
transform=$work/anchors/node_modules/.bin/gltf-transform

# Every hundredth STEP model of the package, so that all its families are in.
if [ ! -f "$work/kicad/list.txt" ]; then
  compgen -G "$work/kicad-packages3d_*.deb" >/dev/null || (cd "$work" && apt-get download kicad-packages3d >/dev/null)
  deb=$(compgen -G "$work/kicad-packages3d_*.deb")
  mkdir -p "$work/kicad"
  # awk reads to the end, so that no writer in the pipe dies of a closed pipe.
  dpkg-deb -c "$deb" | awk -v n="$count" '$6 ~ /\.step$/ && k++ % 100 == 0 && m++ < n {print $6}' >"$work/kicad/list.new"
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work/kicad" -T "$work/kicad/list.new"
  mv "$work/kicad/list.new" "$work/kicad/list.txt"
fi
mapfile -t steps < <(sed "s|^\./|$work/kicad/|" "$work/kicad/list.txt")

# A wavy height field of 10^6 triangles, as binary STL.
[ -f "$work/field.stl" ] || perl -e '
  my ($n, $out) = @ARGV; my $cols = int(sqrt($n / 2)); my $rows = int(($n / 2 + $cols - 1) / $cols);
  open(my $b, ">:raw", $out) or die "$out: $!"; print $b pack("a80 V", "height field", $n);
  sub h { my ($x, $y) = @_; return 0.05 * sin($x * 0.3) * cos($y * 0.2) }
  my $written = 0;
  for my $r (0 .. $rows - 1) { for my $c (0 .. $cols - 1) {
    my @p = ([$c, $r], [$c + 1, $r], [$c + 1, $r + 1], [$c, $r + 1]);
    for my $t ([0, 1, 2], [0, 2, 3]) {
      last if $written == $n;
      print $b pack("f<3 f<9 v", 0, 0, 1, (map { ($p[$_][0], $p[$_][1], h(@{$p[$_]})) } @$t), 0);
      $written++;
    } } }
  close($b) or die;' 1000000 "$work/field.stl"

now() { echo "$EPOCHREALTIME"; }
# Runs one form over every input of a set, $runs times: "seconds bytes",
# the least total time of the runs and the total size.
run_form() {  # set name, form name, then a command with {in}, {out} and {plain} for each file
  local set=$1 form=$2
  shift 2
  local best="" bytes=0 start
  mkdir -p "$work/out/$set/$form"
  for _ in $(seq "$runs"); do
    local seconds=0 i=0
    bytes=0
    for in in "${inputs[@]}"; do
      local base=$((i++))
      local out=$work/out/$set/$form/$base.glb plain=$work/out/$set/plain/$base.glb
      local command=("${@//\{in\}/$in}")
      command=("${command[@]//\{plain\}/$plain}")
      command=("${command[@]//\{out\}/$out}")
      start=$(now)
      "${command[@]}" >/dev/null 2>&1 || { echo "failed: ${command[*]}" >&2; exit 1; }
      seconds=$(awk -v s="$seconds" -v a="$start" -v b="$(now)" 'BEGIN{printf "%.4f", s + b - a}')
      bytes=$((bytes + $(stat -c %s "$out")))
    done
    if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then best=$seconds; fi
  done
  echo "$best $bytes"
}

# The largest distance of a decoded vertex from the plain conversion's, over
# the set, in metres (three.js; compare.mjs also checks the counts).
largest_error() {  # set, form, bits
  local manifest=$work/out/$1/$2/manifest.txt
  : >"$manifest"
  for i in "${!inputs[@]}"; do echo "$i.glb ../plain/$i.glb $3 -" >>"$manifest"; done
  node "$work/three/compare.mjs" "$manifest" | sed -n 's/.*largest error \([^ ]*\) m.*/\1/p' | sort -g | tail -n 1
}

report() {  # set
  local set=$1 plain_s plain_b s b
  read -r plain_s plain_b < <(run_form "$set" plain "$tool" convert {in} {out})
  printf '| %s | ovra-gltf | %.2f | 1.000 | %.2f | 1.00 | |\n' "$set" "$(awk "BEGIN{print $plain_b/1048576}")" "$plain_s"
  row() {  # form name, label, bits for the error or -, command
    local form=$1 label=$2 bits=$3
    shift 3
    read -r s b < <(run_form "$set" "$form" "$@")
    local error=""
    [ "$bits" = - ] || error=$(largest_error "$set" "$form" "$bits")
    printf '| %s | %s | %.2f | %.3f | %.2f | %.2f | %s |\n' "$set" "$label" "$(awk "BEGIN{print $b/1048576}")" \
      "$(awk "BEGIN{print $b/$plain_b}")" "$s" "$(awk "BEGIN{print $s/$plain_s}")" "$error"
  }
  row quantize "ovra-gltf --quantize" 16 "$tool" convert --quantize {in} {out}
  row draco "ovra-gltf --compress draco" 14 "$tool" convert --compress draco {in} {out}
  [ "$set" = stl ] || row edges "ovra-gltf --edges --compress draco" - "$tool" convert --edges --compress draco {in} {out}
  row gltfpack "plain, then gltfpack" - "$gltfpack" -i {plain} -o {out}
  row gltfpack-cc "plain, then gltfpack -cc" - "$gltfpack" -cc -i {plain} -o {out}
  row transform "plain, then gltf-transform draco" - "$transform" draco {plain} {out}
}

echo "$count KiCad STEP models and a 10^6-triangle STL; least time of $runs runs"
echo "| Set | Form | MiB | x plain | Seconds | x plain | Largest error, m |"
echo "|---|---|---|---|---|---|---|"
inputs=("${steps[@]}")
report "kicad-$count"
inputs=("$work/field.stl")
report stl
echo "Times of the anchors are of their pass alone: convert-then-compress takes the plain conversion's time too."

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
# All forms run file by file, one after the other; times are the least of
# RUNS runs (default 3). The tool's path and WORK must hold no spaces.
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
steps=("${steps[@]:0:$count}")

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

# The forms: a name, a label, the position bits for the error check (or -),
# and the command, with {in}, {out} and {plain} for each file.
forms=(
  "plain|ovra-gltf|-|$tool convert {in} {out}"
  "quantize|ovra-gltf --quantize|16|$tool convert --quantize {in} {out}"
  "draco|ovra-gltf --compress draco|14|$tool convert --compress draco {in} {out}"
  "edges|ovra-gltf --edges --compress draco|-|$tool convert --edges --compress draco {in} {out}"
  "gltfpack|plain, then gltfpack|-|$gltfpack -i {plain} -o {out}"
  "gltfpack-cc|plain, then gltfpack -cc|-|$gltfpack -cc -i {plain} -o {out}"
  "transform|plain, then gltf-transform draco|-|$transform draco {plain} {out}"
)

# Every form on one file after the other, file by file, $runs times, so that
# a change in the machine's load reaches all forms alike; each form's time is
# the least total of the runs. Sets seconds[form] and bytes[form].
declare -A seconds bytes
measure_set() {  # set name; the inputs in ${inputs[@]}
  local set=$1 run i form entry total
  declare -A sum
  for entry in "${forms[@]}"; do mkdir -p "$work/out/$set/${entry%%|*}"; seconds[${entry%%|*}]=""; done
  for run in $(seq "$runs"); do
    for entry in "${forms[@]}"; do sum[${entry%%|*}]=0; bytes[${entry%%|*}]=0; done
    for i in "${!inputs[@]}"; do
      for entry in "${forms[@]}"; do
        IFS='|' read -r form _ _ command <<<"$entry"
        [ "$set" = stl ] && [ "$form" = edges ] && continue
        local out=$work/out/$set/$form/$i.glb plain=$work/out/$set/plain/$i.glb words
        # The template's words, then the paths put in word by word.
        read -r -a words <<<"$command"
        words=("${words[@]//\{in\}/${inputs[$i]}}")
        words=("${words[@]//\{plain\}/$plain}")
        words=("${words[@]//\{out\}/$out}")
        local start
        start=$(now)
        "${words[@]}" >/dev/null 2>&1 || { echo "failed: ${words[*]}" >&2; exit 1; }
        sum[$form]=$(awk -v s="${sum[$form]}" -v a="$start" -v b="$(now)" 'BEGIN{printf "%.4f", s + b - a}')
        bytes[$form]=$((bytes[$form] + $(stat -c %s "$out")))
      done
    done
    for entry in "${forms[@]}"; do
      form=${entry%%|*}
      total=${sum[$form]}
      if [ -z "${seconds[$form]}" ] || awk "BEGIN{exit !($total < ${seconds[$form]})}"; then seconds[$form]=$total; fi
    done
  done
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
  local set=$1 entry form label bits command
  measure_set "$set"
  for entry in "${forms[@]}"; do
    IFS='|' read -r form label bits command <<<"$entry"
    [ "$set" = stl ] && [ "$form" = edges ] && continue
    local error=""
    [ "$bits" = - ] || error=$(largest_error "$set" "$form" "$bits")
    printf '| %s | %s | %.2f | %.3f | %.2f | %.2f | %s |\n' "$set" "$label" \
      "$(awk "BEGIN{print ${bytes[$form]}/1048576}")" "$(awk "BEGIN{print ${bytes[$form]}/${bytes[plain]}}")" \
      "${seconds[$form]}" "$(awk "BEGIN{print ${seconds[$form]}/${seconds[plain]}}")" "$error"
  done
}

echo "$count KiCad STEP models and a 10^6-triangle STL; least time of $runs runs"
echo "| Set | Form | MiB | x plain | Seconds | x plain | Largest error, m |"
echo "|---|---|---|---|---|---|---|"
inputs=("${steps[@]}")
report "kicad-$count"
inputs=("$work/field.stl")
report stl
echo "Times of the anchors are of their pass alone: convert-then-compress takes the plain conversion's time too."

#!/usr/bin/env bash
# Writes what the external checkers read: CAD fixtures (with their edges) and
# small STL files, each converted plain, with --compress draco and with
# --quantize, and a manifest of "file plain bits edges" for compare.mjs.
# A CAD fixture writer of "-" (a tool without CAD input): the STL files only.
set -euo pipefail
tool=$1 cad=$2 stl=$3 dir=$4
rm -rf "$dir"
mkdir -p "$dir/in"
[ "$cad" = - ] || "$cad" "$dir/in"
"$stl" "$dir/in"
: >"$dir/manifest.txt"
# input, options, edges the scene shows: the bench's base and cover boxes
# have 12 each, each of its three pins 2 (the seam left out); the loose box
# 12 and rod 2; STL files none. IGES faces share no edges as the reader
# gives them back: their copies are written once and the pins' seams left
# out, but each circle of a pin comes as two arcs.
while read -r input options edges; do
  name=${input%.*}-${input##*.}
  [ "$options" = - ] && options=
  [ "$cad" != - ] || [ "${input##*.}" = stl ] || continue
  # shellcheck disable=SC2086 # the options are words
  "$tool" convert $options "$dir/in/$input" "$dir/$name.glb" >/dev/null
  "$tool" convert $options --compress draco "$dir/in/$input" "$dir/$name-draco.glb" >/dev/null
  "$tool" convert $options --quantize "$dir/in/$input" "$dir/$name-quantize.gltf" >/dev/null
  echo "$name-draco.glb $name.glb 14 $edges" >>"$dir/manifest.txt"
  echo "$name-quantize.gltf $name.glb 16 $edges" >>"$dir/manifest.txt"
done <<'LIST'
bench.step --edges 30
loose.step --edges 14
bench.igs --edges 36
bench-inch.stp - 0
two-solids.stl - 0
ascii-normals.stl --normals 0
LIST

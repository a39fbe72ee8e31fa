#!/usr/bin/env bash
# Writes what the external checkers read: the sample and every STL fixture
# converted (welded, and with --normals), each in both forms, and a manifest
# of "file meshes triangles". OVRA_RUNNER, when set, is the command that runs
# the programs (the emulator of a cross-build); its words are split.
set -euo pipefail
tool=$1 fixtures=$2 dir=$3
read -r -a runner <<<"${OVRA_RUNNER:-}"
rm -rf "$dir"
mkdir -p "$dir/stl"
"${runner[@]}" "$fixtures" "$dir/stl"
: >"$dir/manifest.txt"
for form in glb gltf; do
  "${runner[@]}" "$tool" sample "$dir/sample.$form" >/dev/null
  # Plate, cover, shaft, and four bolts of head and shank: 504 triangles.
  echo "sample.$form 11 504" >>"$dir/manifest.txt"
  while read -r name meshes triangles; do
    "${runner[@]}" "$tool" convert "$dir/stl/$name.stl" "$dir/$name.$form" >/dev/null
    "${runner[@]}" "$tool" convert --normals --unit in --up y "$dir/stl/$name.stl" "$dir/$name-normals.$form" >/dev/null
    bounds=("" "")
    # The 10 mm cube from the origin, Z up: in metres with Y up, and as inches read Y up.
    [ "$name" = ascii-normals ] && bounds=(" 0 0 -0.01 0.01 0.01 0" " 0 0 0 0.254 0.254 0.254")
    echo "$name.$form $meshes $triangles${bounds[0]}" >>"$dir/manifest.txt"
    echo "$name-normals.$form $meshes $triangles${bounds[1]}" >>"$dir/manifest.txt"
  done <"$dir/stl/fixtures.txt"
done

#!/usr/bin/env bash
# Writes what the external checkers read: the sample and every STL fixture
# converted, each in both forms, and a manifest of "file meshes triangles".
set -euo pipefail
tool=$1 fixtures=$2 dir=$3
rm -rf "$dir"
mkdir -p "$dir/stl"
"$fixtures" "$dir/stl"
: >"$dir/manifest.txt"
for form in glb gltf; do
  "$tool" sample "$dir/sample.$form" >/dev/null
  # Plate, cover, shaft, and four bolts of head and shank: 504 triangles.
  echo "sample.$form 11 504" >>"$dir/manifest.txt"
  while read -r name triangles; do
    "$tool" convert "$dir/stl/$name.stl" "$dir/$name.$form" >/dev/null
    echo "$name.$form 1 $triangles" >>"$dir/manifest.txt"
  done <"$dir/stl/fixtures.txt"
done

#!/usr/bin/env bash
# Writes what the external checkers read: every CAD fixture converted, each in
# both forms, and a manifest of "file meshes triangles" as the scene places them.
set -euo pipefail
tool=$1 fixtures=$2 dir=$3
rm -rf "$dir"
mkdir -p "$dir/cad"
"$fixtures" "$dir/cad"
: >"$dir/manifest.txt"
for form in glb gltf; do
  for input in "$dir"/cad/*; do
    name=$(basename "${input%.*}").${input##*.}.$form
    # The reader's account, the second line with -v:
    # "  P parts, T triangles; placed: N primitives, M triangles"
    line=$("$tool" convert -v "$input" "$dir/$name" | sed -n 2p)
    placed=$(sed -n 's/.*placed: \([0-9]*\) primitives\{0,1\}, \([0-9]*\) triangles\{0,1\}$/\1 \2/p' <<<"$line")
    [ -n "$placed" ] || { echo "unexpected tool output: $line" >&2; exit 1; }
    echo "$name $placed" >>"$dir/manifest.txt"
  done
done

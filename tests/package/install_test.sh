#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere and
# runs the installed tool there with the build folder hidden, so that only
# the install's own relative run paths can lead to its libraries.
# Usage: install_test.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
# Outside the build folder, which the runs below hide.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cmake --install "$build" --prefix "$dir/prefix" >/dev/null
mv "$dir/prefix" "$dir/moved"
root=$dir/moved
tool=$root/bin/ovra-gltf
for file in "$tool" "$root"/lib/ovra-gltf/*.so; do
  runpath=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p')
  case "$runpath" in
    '$ORIGIN' | '$ORIGIN/'*) ;;
    *) echo "$file: run path '$runpath' is not relative to the file" >&2; exit 1 ;;
  esac
done
printf 'solid tri\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid tri\n' \
  >"$dir/tri.stl"
# Run in a mount namespace of its own, where the build folder is an empty
# file system: root may make one, others where user namespaces are allowed.
runs=$(cat <<SCRIPT
set -eu
mount -t tmpfs none '$build'
[ -z "\$(ls -A '$build')" ]
'$tool' --version | grep -q '^ovra-gltf '
'$tool' sample '$dir/sample.glb' >/dev/null
'$tool' convert '$dir/tri.stl' '$dir/tri.gltf' >/dev/null
ldd '$tool' | grep -q 'libOVRAGLTFBase.so => $root/bin/../lib/ovra-gltf/libOVRAGLTFBase.so'
SCRIPT
)
if unshare --mount true 2>/dev/null; then
  unshare --mount sh -c "$runs"
elif unshare --mount --map-root-user true 2>/dev/null; then
  unshare --mount --map-root-user sh -c "$runs"
else
  echo "no mount namespace to hide the build folder in" >&2
  exit 77
fi
[ -s "$dir/sample.glb" ] && [ -s "$dir/tri.gltf" ]
echo "install: the moved install runs without the build folder"

#!/usr/bin/env bash
# For CI, as root on a fresh machine: builds the Debian package from BUILD,
# installs it with apt-get as a user would, converts with the installed tool
# from elsewhere than the build, and removes the package again.
# Usage: apt_install.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$dir" >/dev/null
deb=$(echo "$dir"/ovra-gltf_*.deb)
apt-get install -y --no-install-recommends "$deb"
cd "$dir"
printf 'solid tri\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid tri\n' >tri.stl
[ "$(command -v ovra-gltf)" = /usr/bin/ovra-gltf ]
ovra-gltf --version
ovra-gltf sample sample.glb
ovra-gltf convert tri.stl tri.glb
[ -s sample.glb ] && [ -s tri.glb ]
apt-get remove -y ovra-gltf
[ ! -e /usr/bin/ovra-gltf ]
echo "apt-get installed the package, its tool converted, and it is removed again"

#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, when any is missing.
# As root it installs them; otherwise it prints the one command to run.
set -euo pipefail
packages=(cmake make g++ pkg-config libtinygltf-dev nlohmann-json3-dev libstb-dev
          libgtest-dev libgmock-dev libbenchmark-dev binutils libmeshoptimizer-dev libcli11-dev libdraco-dev parallel
          ${OVRA_EXTRA_PACKAGES:-})
# The Debian package (cpack -G DEB) reads its dependencies from the binaries
# with dpkg-shlibdeps, which CPack finds them for with file.
packages+=(dpkg-dev file)
# Open CASCADE reads and tessellates the tool's CAD input; its CMake package
# links TBB and fontconfig, whose development packages none of its own pulls in.
# A build without CAD input (OVRA_WITH_CAD=OFF) needs none of them.
if [ "${OVRA_WITH_CAD:-ON}" != OFF ]; then
  packages+=(libocct-data-exchange-dev libocct-ocaf-dev libocct-visualization-dev libocct-modeling-algorithms-dev
             libocct-modeling-data-dev libocct-foundation-dev libtbb-dev libfontconfig-dev)
fi
# The fuzz build (scripts/fuzz.sh) alone needs clang and its sanitizer runtimes.
if [ "${OVRA_FUZZ:-OFF}" = ON ]; then packages+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian (its npm then conflicts with
# Debian's), so only the commands are required.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo env DEBIAN_FRONTEND=noninteractive apt-get update
  sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

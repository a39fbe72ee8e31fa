#!/usr/bin/env bash
# Renders the sample assembly, written by the tool, to docs/sample.png with
# three.js in headless Chromium. Installs Debian's chromium when missing and
# the pinned npm packages into the build tree.
# Usage: bash tools/render/render.sh [MODEL [OUT.png]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${OVRA_BUILD_DIR:-$root/build}
OVRA_EXTRA_PACKAGES=chromium "$root/scripts/deps.sh"
model=${1:-}
if [ -z "$model" ]; then
  bash "$root/scripts/main.sh" "$build/sample.glb" >/dev/null
  model=$build/sample.glb
fi
out=${2:-$root/docs/sample.png}
work=$build/render
mkdir -p "$work" "$(dirname "$out")"
cp "$root/tools/render/package.json" "$root/tools/render/package-lock.json" \
   "$root/tools/render/render.mjs" "$root/tools/render/page.html" "$work/"
npm ci --no-audit --no-fund --prefix "$work" >/dev/null
node "$work/render.mjs" "$model" "$out"

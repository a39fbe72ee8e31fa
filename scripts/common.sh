# shellcheck shell=bash
# The prologue main.sh, test.sh and fuzz.sh share (sourced, not run): the
# repository's root, the number of jobs, the Debian packages, and the
# configure and build of one tree.
# OVRA_WITH_CAD=OFF builds without Open CASCADE, which deps.sh then leaves
# out: the tool reads STL and refuses STEP and IGES files.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# OVRA_JOBS: fewer on a machine others build on too.
jobs=${OVRA_JOBS:-$(nproc 2>/dev/null || echo 2)}
OVRA_WITH_CAD=${OVRA_WITH_CAD:-ON}
case "$OVRA_WITH_CAD" in
  ON | OFF) export OVRA_WITH_CAD ;;
  *) echo "OVRA_WITH_CAD is ON or OFF, not $OVRA_WITH_CAD" >&2; exit 2 ;;
esac

# Installs what is missing (see deps.sh).
ovra_deps() { "$root/scripts/deps.sh"; }

# The build tree: OVRA_BUILD_DIR, or build/ named for the variant it holds,
# so that variants do not rebuild each other's: ovra_build_dir [-VARIANT].
ovra_build_dir() {
  local variant=${1:-}
  [ "$OVRA_WITH_CAD" = ON ] || [ "$variant" = -windows ] || variant+=-nocad
  echo "${OVRA_BUILD_DIR:-$root/build$variant}"
}

# ovra_configure BUILD [CMAKE ARGS...], then those of OVRA_CMAKE_ARGS.
ovra_configure() {
  local build=$1
  shift
  # shellcheck disable=SC2086 # OVRA_CMAKE_ARGS holds words
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVRA_WITH_CAD="$OVRA_WITH_CAD" "$@" \
        ${OVRA_CMAKE_ARGS:-}
}

# ovra_build BUILD [TARGETS...]: all of it by default.
ovra_build() {
  local build=$1
  shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$build" -j "$jobs" "${targets[@]}"
}

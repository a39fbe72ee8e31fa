#!/usr/bin/env bash
# A tool built without CAD input: a STEP or IGES file, given or in a batch, is
# refused in one line as an input it cannot read (exit 1, no output), a
# folder's such files are not taken up, and no help offers those formats.
# OVRA_RUNNER, when set, is the command that runs the tool (the emulator of a
# cross-build); its words are split.
set -euo pipefail
tool=$1 dir=$2
read -r -a runner <<<"${OVRA_RUNNER:-}"
rm -rf "$dir"
mkdir -p "$dir/in"
fail() { echo "without_cad: $*" >&2; exit 1; }
# The tool's words, without the carriage returns a Windows console adds.
run() {
  status=0
  "${runner[@]}" "$tool" "$@" >"$dir/out.txt" 2>"$dir/err.txt" || status=$?
  out=$(tr -d '\r' <"$dir/out.txt")
  err=$(tr -d '\r' <"$dir/err.txt")
}
printf 'solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid t\n' \
  >"$dir/in/triangle.stl"
for name in part.step part.stp part.iges part.igs PART.STEP; do
  printf 'ISO-10303-21;\n' >"$dir/in/$name"
  run convert "$dir/in/$name" "$dir/out.glb"
  [ "$status" -eq 1 ] || fail "$name: exit $status, expected 1"
  [ "$err" = "ovra-gltf: $dir/in/$name: cannot read: this ovra-gltf is built without CAD input" ] ||
    fail "$name: standard error is: $err"
  [ -z "$out" ] || fail "$name: standard output is: $out"
  [ ! -e "$dir/out.glb" ] || fail "$name: an output was written"
done

# Named in a batch, it fails as its own file; in a folder, it is not taken up.
run convert -q -o "$dir/named" "$dir/in/part.step"
[ "$status" -eq 1 ] || fail "batch of part.step: exit $status, expected 1"
[ "$err" = "ovra-gltf: $dir/in/part.step: cannot read: this ovra-gltf is built without CAD input" ] ||
  fail "batch of part.step: standard error is: $err"
run convert -o "$dir/folder" "$dir/in"
[ "$status" -eq 0 ] || fail "batch of the folder: exit $status: $err"
case "$out" in *"1 file: 1 converted, 0 failed"*) ;; *) fail "batch of the folder: $out" ;; esac
[ -z "$(find "$dir/folder" -name 'part*')" ] || fail "batch of the folder: a CAD file was converted"

for help in --help "convert --help"; do
  # shellcheck disable=SC2086 # the command and its option
  run $help
  [ "$status" -eq 0 ] || fail "$help: exit $status"
  if grep -Eiwq 'step|stp|iges|igs' <<<"$out"; then fail "$help offers: $(grep -Eiw 'step|stp|iges|igs' <<<"$out")"; fi
done
echo "without CAD input: STEP and IGES refused by name, and offered nowhere in the help"

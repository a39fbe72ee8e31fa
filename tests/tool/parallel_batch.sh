#!/usr/bin/env bash
# The road for batches larger than one machine: GNU parallel runs one tool
# process per file (here on this machine; with -S on several). Every good file
# must be written and the bad one make parallel fail.
set -euo pipefail
tool=$1 fixtures=$2 dir=$3
rm -rf "$dir"
mkdir -p "$dir/in" "$dir/out"
"$fixtures" "$dir/in"
printf 'solid cut\n facet normal 0 0 1\n' >"$dir/in/broken.stl"
status=0
parallel --will-cite --halt never -j 4 "$tool" convert {} "$dir/out/{/.}.glb" ::: "$dir"/in/*.stl \
  >"$dir/log.txt" 2>&1 || status=$?
cat "$dir/log.txt"
# parallel exits with the number of failed jobs.
[ "$status" -eq 1 ] || { echo "parallel exited $status, expected 1 (one bad file)" >&2; exit 1; }
grep -q "broken.stl: line 2: unexpected end of file" "$dir/log.txt"
while read -r name _; do
  [ -s "$dir/out/$name.glb" ] || { echo "missing $name.glb" >&2; exit 1; }
done <"$dir/in/fixtures.txt"
[ ! -e "$dir/out/broken.glb" ]
echo "parallel: every good file written, the bad one reported"

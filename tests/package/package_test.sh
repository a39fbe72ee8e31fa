#!/usr/bin/env bash
# Builds the Debian package and checks what it holds and declares: the tool,
# the module and the host stand-in under /usr with relative run paths, and
# for every library they load that the package does not carry, the package
# that provides it among the dependencies.
# Usage: package_test.sh BUILD DIR
set -euo pipefail
build=$1 dir=$2
rm -rf "$dir"
mkdir -p "$dir"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$dir" >"$dir/cpack.log" || { cat "$dir/cpack.log" >&2; exit 1; }
deb=$(echo "$dir"/ovra-gltf_*_"$(dpkg --print-architecture)".deb)
[ -f "$deb" ] || { echo "no package in $dir" >&2; exit 1; }
fail() { echo "$deb: $*" >&2; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
expected=$(printf '%s\n' ./usr/bin/ovra-gltf ./usr/lib/ovra-gltf/libOVRABase.so ./usr/lib/ovra-gltf/libOVRAGLTFBase.so \
  ./usr/lib/ovra-gltf/libOVRAVarenta.so | sort)
[ "$files" = "$expected" ] || fail "holds"$'\n'"$files"$'\n'"instead of"$'\n'"$expected"
[ "$(dpkg-deb -f "$deb" Package)" = ovra-gltf ] || fail "is not named ovra-gltf"

depends=$(dpkg-deb -f "$deb" Depends)
declared() { tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qx "$1"; }
dpkg-deb -x "$deb" "$dir/root"
for file in "$dir/root/usr/bin/ovra-gltf" "$dir"/root/usr/lib/ovra-gltf/*.so; do
  runpath=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p')
  case "$runpath" in '$ORIGIN' | '$ORIGIN/'*) ;; *) fail "${file#"$dir/root"}: run path '$runpath'" ;; esac
  for soname in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
    [ -e "$dir/root/usr/lib/ovra-gltf/$soname" ] && continue
    # awk reads on to the end: a reader that stops early fails the pipe.
    path=$(ldconfig -p | awk -v so="$soname" '$1 == so && !found { print $NF; found = 1 }')
    [ -n "$path" ] || fail "needs $soname, which this machine lacks"
    # The file may be known to dpkg by the path with or without /usr.
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null ||
            dpkg -S "/usr$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null || true)
    package=$(head -n 1 <<<"$owner" | cut -d: -f1)
    [ -n "$package" ] || fail "needs $soname ($path), which no package provides"
    declared "$package" || fail "needs $soname from $package, which Depends lacks: $depends"
  done
done
echo "package: $(basename "$deb") holds the install and declares $depends"

#!/usr/bin/env bash
# The build without CAD input (OVRA_WITH_CAD=OFF), then the README's two
# commands, on a fresh Debian 13 ("trixie"), beside the machine's own Debian
# 12: a minimal system made by debootstrap from the Debian mirror the
# machine's apt uses, in a temporary folder, with a clean clone of this
# repository in it; its packages come from Debian 13 only. Whatever it
# mounts is unmounted and the folder removed on every exit, failures included.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
suite=trixie
export DEBIAN_FRONTEND=noninteractive

# The first archive URI of the machine's sources that is not the security
# archive's (deb822 sources, then the one-line form); Debian's own otherwise.
machine_uri() {
  local want=$1 uri=""
  uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk -v want="$want" '$1 == "URIs:" && (($2 ~ /security/) == (want == "security")) {print $2; exit}')
  [ -n "$uri" ] || uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk -v want="$want" '$1 == "deb" { u = ($2 ~ /^\[/) ? $3 : $2 }
                             $1 == "deb" && ((u ~ /security/) == (want == "security")) {print u; exit}')
  echo "$uri"
}
mirror=$(machine_uri archive)
mirror=${mirror:-http://deb.debian.org/debian}
security=$(machine_uri security)
security=${security:-http://deb.debian.org/debian-security}

root=$(mktemp -d "${TMPDIR:-/var/tmp}/ovra-debian13.XXXXXX")
# It becomes the new system's /, which every user must be able to pass: the
# tests run the tool and saves as nobody too.
chmod 755 "$root"
log=$(mktemp "${TMPDIR:-/var/tmp}/ovra-debootstrap.XXXXXX")

mounts_under_root() {
  findmnt -rn -o TARGET | awk -v r="$root" '$0 == r || index($0, r "/") == 1' | sort -r
}

cleanup() {
  local status=$?
  set +e
  # Processes this run left inside the system (a test's child, npm) would keep
  # its mounts busy: end them, each by its id.
  for proc in /proc/[0-9]*; do
    if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then kill -KILL "${proc#/proc/}" 2>/dev/null; fi
  done
  local target
  for target in $(mounts_under_root); do umount "$target" || umount -l "$target"; done
  if [ -n "$(mounts_under_root)" ]; then
    echo "debian13: still mounted under $root, left in place" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  rm -f "$log"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

step() { echo "== Debian 13: $* ($(date -u +%T), ${SECONDS} s in)"; }

step "debootstrap --variant=minbase $suite from $mirror"
command -v debootstrap >/dev/null || { apt-get update; apt-get install -y --no-install-recommends debootstrap; }
# Its hundreds of lines only when it fails.
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }

# Its own root a mount point, so that the tests' private mount namespaces can
# be made; then what the tests use of the kernel: processes, devices, ptys and
# shared memory.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Debian 13's updates and security fixes beside its release, from the same mirrors.
rm -f "$root/etc/apt/sources.list"
cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
# The certificate authorities this machine adds to Debian's, for npm's registry.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi

# A clean environment: the machine's own variables name its files, not the new system's.
in_debian13() {
  local pass=()
  local name
  for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    if [ -n "${!name:-}" ]; then pass+=("$name=${!name}"); fi
  done
  # In the background, so that a signal to this script ends the run at once
  # instead of when the command would have ended.
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "${pass[@]}" "$@" &
  wait $!
}

step "git and the certificates"
in_debian13 apt-get -qq update
in_debian13 apt-get -qq install -y --no-install-recommends ca-certificates git >/dev/null
in_debian13 update-ca-certificates

# Where every user may read it, for the same reason. The checkout under test
# may belong to another user than root.
step "a clean clone of $(git -c safe.directory="$repo" -C "$repo" rev-parse --short HEAD)"
git -c safe.directory="$repo" -c safe.directory="$repo/.git" clone --quiet --no-hardlinks "$repo" "$root/srv/OVRAGLTFBase"
chmod 755 "$root/srv"

# Without CAD input first, while the new system has no Open CASCADE: its
# set-up must install none of it (nor the TBB and fontconfig development
# packages that only its CMake package needs), and the module, the host
# stand-in, the STL tool and the web forms build and pass their tests without it.
occt_installed() {
  # shellcheck disable=SC2016 # dpkg-query's own fields
  in_debian13 dpkg-query -W -f='${Package} ${Status}\n' 'libocct-*' libtbb-dev libfontconfig-dev 2>/dev/null |
    grep " installed$" || true
}
step "no Open CASCADE yet"
[ -z "$(occt_installed)" ] || { echo "debian13: Open CASCADE is installed before the set-up" >&2; exit 1; }
step "OVRA_WITH_CAD=OFF bash scripts/test.sh"
in_debian13 bash -c 'cd /srv/OVRAGLTFBase && OVRA_WITH_CAD=OFF bash scripts/test.sh'
installed=$(occt_installed)
[ -z "$installed" ] || { echo "debian13: the build without CAD input installed Open CASCADE: $installed" >&2; exit 1; }

step "bash scripts/main.sh"
in_debian13 bash -c 'cd /srv/OVRAGLTFBase && bash scripts/main.sh'
step "bash scripts/test.sh"
in_debian13 bash -c 'cd /srv/OVRAGLTFBase && bash scripts/test.sh'
step "passed"

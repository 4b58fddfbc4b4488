#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine; quick when all is present.
#
# Wine runs the 32-bit programs with a 32-bit Linux loader. Where the kernel cannot run
# 32-bit code itself (some virtual machines), the loader is run through qemu's user-mode
# emulator, registered for 32-bit x86 binaries with binfmt_misc; qemu 10 or newer is needed
# for Wine, and comes from Debian's backports.
set -eu
packages=(
  wine wine32:i386 wine64
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  cmake ninja-build xvfb xauth imagemagick googletest
)
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
apt_install() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
}

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get update -qq
  apt_install "${missing[@]}"
fi

# Can this machine run Wine's 32-bit loader?
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  exit 0
fi

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
qemu_major() { qemu-i386-static --version 2>/dev/null | sed -n 's/.*version \([0-9]*\).*/\1/p'; }
if [ "$(qemu_major || true)" = "" ] || [ "$(qemu_major)" -lt 10 ]; then
  echo "setup: installing qemu-user-static from ${codename}-backports"
  list=/etc/apt/sources.list.d/${codename}-backports.list
  [ -f "$list" ] || echo "deb http://deb.debian.org/debian ${codename}-backports main" | as_root tee "$list" >/dev/null
  as_root apt-get update -qq
  apt_install -t "${codename}-backports" qemu-user-static
fi

binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || as_root mount -t binfmt_misc binfmt_misc "$binfmt"
# Registered with "F": the kernel keeps the emulator open, so re-register after an upgrade.
[ -e "$binfmt/qemu-i386" ] && echo -1 | as_root tee "$binfmt/qemu-i386" >/dev/null
printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
  | as_root tee "$binfmt/register" >/dev/null
/usr/lib/wine/wine --version >/dev/null 2>&1 || { echo "setup: 32-bit Wine cannot run here" >&2; exit 1; }

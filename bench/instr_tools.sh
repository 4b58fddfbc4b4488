#!/usr/bin/env bash
# Builds the instruction counter once into a cache folder outside the source tree:
#   $TOLQ_INSTR_CACHE (default ~/.cache/tolq-instr)/qemu-i386      user-mode emulator with plugins
#   $TOLQ_INSTR_CACHE/libinsncount.so                              bench/insncount.c
# The emulator is built from the source of the distribution's own qemu (the version of the
# installed qemu-user, else the newest one the package sources offer), fetched with
# apt-get source. Where the configured package sources carry no source-package line, one is
# added for the mirror those sources already use, and removed again once the source and the
# build's packages are fetched (on failure as well). Run as root (or with sudo) the first time.
# Prints the cache folder on success.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cache=${TOLQ_INSTR_CACHE:-$HOME/.cache/tolq-instr}
emu=$cache/qemu-i386
plugin=$cache/libinsncount.so
sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
apt_get() { $sudo apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }
src_list=/etc/apt/sources.list.d/tolq-instr-src.list
added_src_list=0

# Takes back the source list this script added, and the package index it brought in, so that
# the machine's package sources are as they were before.
remove_source_lines() {
  [ "$added_src_list" = 1 ] || return 0
  added_src_list=0
  $sudo rm -f "$src_list"
  apt_get update >/dev/null 2>&1 || echo "instr: apt-get update after removing $src_list failed" >&2
}
trap remove_source_lines EXIT

# One "URI suite keyring" line per configured binary source (keyring "-" where none is named),
# from one-line and deb822 files.
configured_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -e 's/#.*//' "$f" | awk '
      $1 == "deb" { key = "-"; i = 2
                    if ($2 ~ /^\[/) { for (; i <= NF; i++) {
                                        if ($i ~ /^\[?signed-by=/) { key = $i; sub(/^\[?signed-by=/, "", key); sub(/\]$/, "", key) }
                                        if ($i ~ /\]$/) { i++; break } } }
                    print $i, $(i + 1), key }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() { if (types ~ /(^| )deb( |$)/ && enabled != "no")
                           for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print uri[u], suite[s], key
                         types = ""; nu = ns = 0; enabled = ""; key = "-" }
      BEGIN { key = "-" }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      tolower($1) == "types:" { types = ""; for (i = 2; i <= NF; i++) types = types " " $i; sub(/^ /, "", types) }
      tolower($1) == "uris:" { for (i = 2; i <= NF; i++) uri[++nu] = $i }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) suite[++ns] = $i }
      tolower($1) == "signed-by:" { key = $2 }
      tolower($1) == "enabled:" { enabled = tolower($2) }
      END { flush() }' "$f"
  done
}

# A source line for a suite of the mirror, with the keyring its binary line already names
# (apt refuses two lines of one source that disagree on it).
source_line() {
  local type=$1 mirror=$2 suite=$3 key
  key=$(configured_sources | awk -v m="$mirror" -v s="$suite" '$1 == m && $2 == s { print $3; exit }')
  if [ -n "$key" ] && [ "$key" != - ]; then
    echo "$type [signed-by=$key] $mirror $suite main"
  else
    echo "$type $mirror $suite main"
  fi
}

ensure_source_lines() {
  apt-cache showsrc qemu 2>/dev/null | grep -q '^Package: qemu' && return 0
  local codename mirror
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  # The mirror that serves the distribution's own suite (not its security archive).
  mirror=$(configured_sources | awk -v c="$codename" '$2 == c { print $1; exit }')
  [ -n "$mirror" ] || { echo "instr: no package source for $codename configured" >&2; exit 1; }
  {
    echo "# source packages for bench/instr_tools.sh"
    source_line deb-src "$mirror" "$codename"
    source_line deb-src "$mirror" "$codename-backports"
    configured_sources | awk -v c="$codename-backports" '$2 == c { found = 1 } END { exit !found }' ||
      source_line deb "$mirror" "$codename-backports"
  } | $sudo tee "$src_list" >/dev/null
  added_src_list=1
  if ! apt_get update >/dev/null; then
    echo "instr: the package sources did not accept $src_list" >&2; exit 1
  fi
}

# Newest version of a package, any suite (backports included).
newest_version() {
  apt-cache madison "$1" | awk '{ print $3 }' | sort -V | tail -1
}

install_build_needs() {
  local codename need=
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  dpkg -s libglib2.0-dev >/dev/null 2>&1 || apt_get install libglib2.0-dev ninja-build pkg-config \
    python3-venv flex bison dpkg-dev >/dev/null
  # The qemu of the backports suite needs a newer meson than the release carries.
  for p in meson python3-pycotap; do dpkg -s "$p" >/dev/null 2>&1 || need="$need $p"; done
  if [ -n "$need" ]; then
    apt_get -t "$codename-backports" install $need >/dev/null 2>&1 || apt_get install $need >/dev/null
  fi
}

# The source tree of the distribution's own qemu (the version of the installed qemu-user, else
# the newest one the package sources offer) in $cache/work/src.
fetch_source() {
  local version src work=$cache/work
  [ -d "$work/src" ] && return 0
  version=$(dpkg-query -W -f '${Version}' qemu-user 2>/dev/null || true)
  [ -n "$version" ] || version=$(newest_version qemu-user)
  mkdir -p "$work"
  # The upstream tarball alone is enough for the emulator where the mirror no longer
  # carries the packaging files of that version.
  (cd "$work" && rm -rf fetch && mkdir fetch && cd fetch &&
     { apt-get -q source "qemu=$version" >/dev/null 2>&1 ||
       { ls qemu_*.orig.tar.* >/dev/null 2>&1 && tar xf qemu_*.orig.tar.*; }; })
  src=$(find "$work/fetch" -maxdepth 1 -mindepth 1 -type d -name 'qemu-*' | head -1)
  [ -n "$src" ] || { echo "instr: apt-get source qemu=$version gave no source tree" >&2; exit 1; }
  mv "$src" "$work/src"
}

build_emulator() {
  local work=$cache/work
  mkdir -p "$work/build"
  (cd "$work/build" &&
     { [ -f build.ninja ] || "$work/src/configure" --python=/usr/bin/python3 --target-list=i386-linux-user --enable-plugins \
         --disable-system --disable-tools --disable-docs --disable-install-blobs --disable-werror --disable-gtk --disable-sdl \
         --disable-vnc --disable-curses >/dev/null; } &&
     ninja -j"${TOLQ_INSTR_JOBS:-4}" qemu-i386 >/dev/null)
  cp "$work/build/qemu-i386" "$emu.tmp" && mv "$emu.tmp" "$emu"
}

build_plugin() {
  # shellcheck disable=SC2046
  cc -O2 -shared -fPIC -o "$plugin.tmp" "$here/insncount.c" -I"$cache/work/src/include/qemu" \
    $(pkg-config --cflags glib-2.0)
  mv "$plugin.tmp" "$plugin"
}

mkdir -p "$cache"
if [ ! -x "$emu" ]; then
  ensure_source_lines
  install_build_needs
  fetch_source
  remove_source_lines
  build_emulator
fi
if [ ! -f "$plugin" ] || [ "$here/insncount.c" -nt "$plugin" ]; then
  build_plugin
fi
echo "$cache"

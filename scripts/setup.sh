#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine; quick when all is present.
#
# Wine runs the 32-bit programs with a 32-bit Linux loader. Where the kernel cannot run
# 32-bit code itself (some virtual machines), the loader is run through qemu's user-mode
# emulator, registered for 32-bit x86 binaries with binfmt_misc; qemu 10 or newer is needed
# for Wine, and comes from Debian's backports, fetched from the mirror the machine's own apt
# sources already use.
#
# Programs and tests run under the German locale with the ANSI code page 1252 (de_DE.UTF-8),
# so that Wine's own dialogs are German, as on the systems the program is made for.
#
# The database tests reach an SQLite file and a private PostgreSQL server (only the server's
# programs are used) through the 32-bit ODBC driver manager and drivers (cmake/db-test-env.sh).
set -eu
packages=(
  wine wine32:i386 wine64
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686 mingw-w64-tools
  cmake ninja-build xvfb xauth imagemagick googletest locales ccache ghostscript x11vnc
  libodbc2:i386 libsqliteodbc:i386 odbc-postgresql:i386 postgresql
)
locale_name=de_DE.UTF-8
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
apt_install() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$@" >/dev/null
}

# The mirror (first URI) of the configured apt source that carries suite $1, from one-line
# entries ("deb [options] URI suite components") and deb822 paragraphs (*.sources).
apt_mirror() {
  local files=() f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v suite="$1" '
    function has(list, word) { return (" " list " ") ~ (" " word " ") }
    function paragraph() {
      if (!found && has(types, "deb") && tolower(enabled) != "no" && has(suites, suite) && uris != "") {
        split(uris, u, " "); print u[1]; found = 1
      }
      types = uris = suites = enabled = ""
    }
    function value() { sub(/^[^:]*:[ \t]*/, ""); return $0 }
    FNR == 1 { paragraph() }
    /^[ \t]*#/ { next }
    FILENAME !~ /\.sources$/ {
      sub(/\[[^]]*\]/, "")
      if ($1 == "deb" && $3 == suite && !found) { print $2; found = 1 }
      next
    }
    /^[ \t]*$/ { paragraph(); next }
    tolower($1) == "types:" { types = value() }
    tolower($1) == "uris:" { uris = value() }
    tolower($1) == "suites:" { suites = value() }
    tolower($1) == "enabled:" { enabled = value() }
    END { paragraph() }
  ' "${files[@]}"
}

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt_install "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "setup: generating the locale $locale_name"
  if grep -q "^# *$locale_name UTF-8" /etc/locale.gen; then
    as_root sed -i "s/^# *\($locale_name UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -q "^$locale_name UTF-8" /etc/locale.gen; then
    echo "$locale_name UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
fi

# Can this machine run Wine's 32-bit loader?
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  exit 0
fi

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
qemu_major() { qemu-i386-static --version 2>/dev/null | sed -n 's/.*version \([0-9]*\).*/\1/p'; }
if [ "$(qemu_major || true)" = "" ] || [ "$(qemu_major)" -lt 10 ]; then
  echo "setup: installing qemu-user-static from ${codename}-backports"
  if [ -z "$(apt_mirror "${codename}-backports")" ]; then
    mirror=$(apt_mirror "$codename")
    [ -n "$mirror" ] || { echo "setup: no apt source for $codename to take the mirror from" >&2; exit 1; }
    echo "deb $mirror ${codename}-backports main" |
      as_root tee "/etc/apt/sources.list.d/${codename}-backports.list" >/dev/null
  fi
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt_install -t "${codename}-backports" qemu-user-static
fi

binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || as_root mount -t binfmt_misc binfmt_misc "$binfmt"
# Registered with "F": the kernel keeps the emulator open, so re-register after an upgrade.
[ -e "$binfmt/qemu-i386" ] && echo -1 | as_root tee "$binfmt/qemu-i386" >/dev/null
printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
  | as_root tee "$binfmt/register" >/dev/null
/usr/lib/wine/wine --version >/dev/null 2>&1 || { echo "setup: 32-bit Wine cannot run here" >&2; exit 1; }

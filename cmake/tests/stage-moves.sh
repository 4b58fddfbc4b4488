#!/usr/bin/env bash
# The program folder moves: its lists name the files relative to it, and what the register
# step hands over for a copy of the lists in another folder names that folder's files only.
#   stage-moves.sh STAGE
set -eu
here=$(cd "$(dirname "$0")" && pwd)
stage=$(cd "$1" && pwd)
moved=$(mktemp -d "${TMPDIR:-/tmp}/tolq moved.XXXXXX")  # a blank in the name, as under "Programme"
trap 'rm -rf "$moved"' EXIT
fail() { echo "stage-moves: $*" >&2; exit 1; }

lists=(register.lst install-keys.lst standard-registers.lst)
for list in "${lists[@]}"; do
  [ -s "$stage/$list" ] || fail "$list is missing in $stage"
  ! grep -n '^/' "$stage/$list" || fail "$list names absolute paths (above)"
  cp "$stage/$list" "$moved/"
done

plan=$("$here/../wine-env.sh" register-plan "$moved")
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
regtext() { local t=${1//\\/\\\\}; printf '%s' "${t//\"/\\\"}"; }
for old in "$(winpath "$stage")" "$(regtext "$(winpath "$stage")")"; do
  ! grep -nF "$old" <<<"$plan" || fail "the plan names the original folder (above)"
done

# Each server, program and register once, and the run-time key's folder: in the moved folder.
servers=$(grep -c . "$stage/register.lst")
programs=$(( $(grep -c . "$stage/install-keys.lst") / 2 ))
registers=$(( $(grep -c . "$stage/standard-registers.lst") - 1 ))
expected=$((servers + programs + registers + 1))
found=$(grep -cF -e "$(winpath "$moved")\\" -e "$(regtext "$(winpath "$moved")")" <<<"$plan" || true)
[ "$found" -eq "$expected" ] || { echo "$plan" >&2; fail "$found lines name the moved folder, $expected expected"; }

# The files named are there in the original folder.
while IFS= read -r file; do
  [ -z "$file" ] || [ -f "$stage/$file" ] || fail "register.lst names $file, which is not in $stage"
done < "$stage/register.lst"
echo "stage-moves: $servers servers, $programs programs and $registers registers follow the folder"

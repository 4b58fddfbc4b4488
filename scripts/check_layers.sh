#!/usr/bin/env bash
# Lists every include by which a lower floor reaches up into a higher one, and fails when
# there is any. A floor's own tests are not part of it (they may use test support, which
# stands above every module). Each rule: a floor's folder, then the folders it must not
# include from.
set -u
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
rules=(
  "framework:editor ide runtime designer activex components testing"
)
found=0
for rule in "${rules[@]}"; do
  floor=${rule%%:*}
  pattern=$(printf '%s|' ${rule#*:})
  hits=$(cd "$top" && grep -rnE --include='*.h' --include='*.cpp' --include='*.rc' --include='*.rc2' \
    "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](${pattern%|})/" "$floor" | grep -vE "^$floor/(.*/)?tests/")
  if [ -n "$hits" ]; then
    printf '%s\n' "$hits"
    found=1
  fi
done
[ "$found" = 0 ] && echo "No floor includes from a floor above it."
exit "$found"

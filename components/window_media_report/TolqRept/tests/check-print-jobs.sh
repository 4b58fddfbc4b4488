#!/bin/bash
# Checks the print jobs the report printing test left in the job folder, with ghostscript:
# one page each, the texts on paper, the frame's extent; keeps a PNG of every page.
#   check-print-jobs.sh <job folder>
set -u
folder=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The job of a case: present and one page.
job() {
  local file=$folder/$1.ps
  if [ ! -f "$file" ]; then fail "$1: no job file $file"; return 1; fi
  grep -q '^%%Pages: 1' "$file" || fail "$1: not one page in its header"
  [ "$(grep -c '^%%Page:' "$file")" = 1 ] || fail "$1: not exactly one page"
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r50 -o "$folder/$1.png" "$file" >/dev/null 2>&1 ||
    fail "$1: no picture"
  return 0
}

# The text on paper, spaces as plain single spaces (txtwrite gives a drawn space as U+00A0).
text_of() {
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -o - "$folder/$1.ps" 2>/dev/null |
    sed -e 's/\xC2\xA0/ /g' -e 's/  */ /g'
}

expect_text() {
  local name=$1 wanted=$2
  text_of "$name" | grep -qF -- "$wanted" || fail "$name: \"$wanted\" not on paper: $(text_of "$name" | tr '\r\n' '  ')"
}

for name in EachPulse.report_1 EachPulse.report_2 EachPulse.report_3; do
  job "$name" && expect_text "$name" "Seite 0 von 1"
done
expect_text EachPulse.report_1 "Bericht 1"
expect_text EachPulse.report_2 "Größe äöü"

# The frame's corners at 25 mm and 75 mm from the paper's top left corner, within a point.
if job Frame.at_100; then
  box=$(gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox "$folder/Frame.at_100.ps" 2>&1 | grep '^%%HiResBoundingBox:')
  read -r _ x0 y0 x1 y1 <<< "$box"
  awk -v x0="$x0" -v y0="$y0" -v x1="$x1" -v y1="$y1" 'BEGIN {
    mm = 72 / 25.4; h = 297 * mm
    ok = (x0 - 25*mm)^2 <= 1 && (x1 - 75*mm)^2 <= 1 && (y0 - (h - 75*mm))^2 <= 1 && (y1 - (h - 25*mm))^2 <= 1
    exit ok ? 0 : 1 }' || fail "Frame.at_100: bounding box $x0 $y0 $x1 $y1, not 25 mm to 75 mm"
fi
job Chosen.path_printer
# Printed through the engine: the label beside the page draws its text on paper.
job Engine.label && expect_text Engine.label "Tolq"

exit $failed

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
# Printed by the staged program's test run and by the program built from the diagram: the
# label's text and the three rows of the table the memory gave the list field, on the one page.
for name in Program.test_run Program.built; do
  job "$name" || continue
  for wanted in "Tolq" "Zeile 1" "Wert 10" "Zeile 2" "Wert 20" "Zeile 3" "Wert 30"; do
    expect_text "$name" "$wanted"
  done
done

# Reads the header of a binary PPM on standard input (its comment lines too); sets width.
ppm_header() {
  local line
  read -r line
  while read -r line && [ "${line#\#}" != "$line" ]; do :; done
  read -r width _ <<< "$line"
  read -r line
}

# What a page shows at 50 dpi: the number of its gray (192, 192, 192) pixels, then the number
# of dark pixels in a box (millimetres from its top left corner).
paper_marks() {
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r50 -o - "$folder/$1.ps" 2>/dev/null | {
    ppm_header
    od -An -v -tu1 -w3 | awk -v w="$width" -v x0="$2" -v x1="$3" -v y0="$4" -v y1="$5" '
      BEGIN { px = 50 / 25.4 }
      $1 == 192 && $2 == 192 && $3 == 192 { gray++ }
      $1 < 128 { i = NR - 1; x = (i % w) / px; y = int(i / w) / px
                 if (x >= x0 && x <= x1 && y >= y0 && y <= y1) dark++ }
      END { print gray + 0, dark + 0 }'
  }
}

# A paged report: records of five a page, each page a job of its own with its heading, the
# column titles and its own records only; no gray frame and no column separator on paper.
paged() {
  local records=$1 page=1 first
  for ((first = 1; first <= records; first += 5, page++)); do
    local name=Paged.N$records.page$page last=$((first + 4 < records ? first + 4 : records))
    job "$name" || continue
    local text other wanted
    text=$(text_of "$name")
    for wanted in "Seite 0 von 1" "Bericht $page" "Titel 1" "Titel 4" \
                  "$(printf 'Satz %02d' "$first")" "$(printf 'Satz %02d' "$last")"; do
      grep -qF -- "$wanted" <<< "$text" || fail "$name: \"$wanted\" not on paper: $(tr '\r\n' '  ' <<< "$text")"
    done
    for ((other = 1; other <= records; other++)); do
      if ((other < first || other > last)) && grep -qF "$(printf 'Satz %02d' "$other")" <<< "$text"; then
        fail "$name: record $other of another page on paper"
      fi
    done
    # The first separator would run at 53 mm down to the list's bottom (75 mm), below the rows.
    local gray dark
    read -r gray dark <<< "$(paper_marks "$name" 51 55 71 74.5)"
    [ "$gray" = 0 ] || fail "$name: the list's gray frame on paper"
    [ "$dark" = 0 ] || fail "$name: a column separator on paper"
  done
  [ ! -f "$folder/Paged.N$records.page$page.ps" ] || fail "Paged.N$records: more pages than records need"
}
for records in 1 5 6 11; do paged "$records"; done

exit $failed

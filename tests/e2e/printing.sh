#!/usr/bin/env bash
# printing.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server with no printer queue, as a user would:
# "&3-on (fixed)", "&New" in the chooser, BACKGROUND MODE with a 300 dpi
# picture (made with ImageMagick in the data folder's assets) chosen from the
# background's menu, a serial number field added from the canvas menu and
# made red and 20 points in its font dialog, the layout saved, then Print:
# 10 sheets from serial 1001, the save dialog "Print to PDF file" answered
# with a path. Checked: the PDF has 10 pages with the serials 1001 to 1010
# once each, the background is one image object shared by every page (so a
# page adds little), page 1 rendered shows the background and red digits.
# Printing again proposes the layout's name in the folder printed into last;
# naming the first file again asks before replacing it, and No then Cancel
# leaves it as it was. Screenshots kept in the output folder
# (e2e_printing_layout.png, e2e_printing_done.png, e2e_printing_page1.png,
# e2e_printing_again.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

need="pdfinfo pdftotext pdfimages pdftoppm convert"
. "$(dirname "$0")/prepare.sh"

# A 300 dpi background with no red in it, so red on the page is the number's.
convert -size 2400x1800 gradient:lightcyan-royalblue -units PixelsPerInch -density 300 \
  "$data/assets/back300.png" || { echo "FAIL: convert"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_printing
. "$(dirname "$0")/xwindows.sh"
on_fail() { cp "$work"/pdf/*.pdf "$work/sheets.txt" "$out/" 2>/dev/null; }
. "$(dirname "$0")/sheets.sh"
# Without a window manager the main window sits at the screen's top-left:
# its tool bar at y 70 (save 66, print 92, select 124, text 148, background
# 174); the 3-on layout window's canvas from about (65, 135).
pdfdir="$work/pdf"; mkdir -p "$pdfdir" "$work/home"
pdf="$pdfdir/sheets.pdf"
start_main HOME="$work/home"
choose_layout 3 n
idle "new layout"; alive "new layout"
# BACKGROUND MODE makes the background picture; its menu: "&Insert/replace image".
xdotool mousemove 174 70 click 1; idle
xdotool mousemove 400 400 click 3; idle; xdotool key i
wait_window "Image files" >/dev/null || fail "no picture file dialog"
keys_to "Image files" ctrl+a
xdotool type --delay 40 "back300.png"; xdotool key Return
gone "Image files" || fail "the picture file dialog stayed open"
idle "background picture"; alive "background picture"
# SELECT MODE, the canvas menu: "Add &number field", "&no rotation".
xdotool mousemove 124 70 click 1; idle
xdotool mousemove 300 200 click 1; idle
xdotool click 3; idle; xdotool key n; idle; xdotool key n; idle
alive "number field"
# TEXT MODE, the field's menu: "&Font": Red, 20 points.
xdotool mousemove 148 70 click 1; idle
xdotool mousemove 325 180 click 3; idle; xdotool key f
wait_window "Font" >/dev/null || fail "no font dialog"
idle
xdotool mousemove 147 455 click 1; idle
xdotool mousemove 125 629 click 1; idle
xdotool mousemove 349 362 click 1; idle
xdotool mousemove 421 240 click 1
gone "Font" || fail "the font dialog stayed open"
xdotool mousemove 124 70 click 1; idle
import -window root "$out/e2e_printing_layout.png"
# Save under a name.
save_layout "E2E Red Numbers"
grep -aq "back300.png" layout.dbf layout.dbt || fail "the background was not saved"

# Print: 10 sheets (the quantity box has the focus), serials from 1001.
print_dialog 10
dialog_field 241 142 1001
print_pdf "$pdf"
import -window root "$out/e2e_printing_done.png"

pages=$(pdf_pages "$pdf")
[ "$pages" = 10 ] || fail "the PDF has $pages pages, not 10"
# The serials: 1001 on page 1 up to 1010 on page 10 (the card numbers have
# at most two digits).
for p in $(seq 1 10); do
  pdftotext -layout -f "$p" -l "$p" "$pdf" - | grep -oE '\b[0-9]{4}\b' >"$work/serials.txt" || true
  [ "$(cat "$work/serials.txt")" = "$((1000 + p))" ] || fail "page $p has the serials: $(tr '\n' ' ' <"$work/serials.txt")"
done
# The background: one 300 ppi image object drawn on every page; each page
# adds less than 60 KB beyond it.
pdfimages -list "$pdf" | awk 'NR > 2 && $13 >= 290 {print $1, $13, $11}' >"$work/big.txt"
[ "$(awk '{print $1}' "$work/big.txt" | sort -u | wc -l)" = 10 ] || fail "the 300 ppi background is not on every page"
[ "$(awk '{print $3}' "$work/big.txt" | sort -u | wc -l)" = 1 ] || fail "the background is stored more than once"
size=$(stat -c %s "$pdf")
perpage=$(( (size - $(pdfimages -list "$pdf" | awk 'NR > 2 && $13 >= 290 {print $15; exit}' | numfmt --from=iec)) / 10 ))
[ "$perpage" -lt 61440 ] || fail "each page adds $perpage bytes"
# Page 1: the background's blue shows, and red digits.
page_png "$pdf" 1 60 "$out/e2e_printing_page1.png"
red=$(convert "$out/e2e_printing_page1.png" -fx "(r > 0.8 && g < 0.25 && b < 0.25) ? 1 : 0" -format "%[fx:round(mean*w*h)]" info:)
[ "$red" -ge 20 ] || fail "no red number on page 1 ($red red pixels)"
blue=$(convert "$out/e2e_printing_page1.png" -fx "(b > 0.6 && r < 0.6) ? 1 : 0" -format "%[fx:round(mean*w*h)]" info:)
[ "$blue" -ge 5000 ] || fail "no background on page 1 ($blue blue pixels)"

# Again: the layout's name proposed in the folder printed into; taken as is.
print_dialog 1 "the second time"
xdotool key alt+p
wait_window "Print to PDF file" >/dev/null || fail "no save dialog the second time"
idle
import -window root "$out/e2e_printing_again.png"
keys_to "Print to PDF file" Return
gone "Print to PDF file" || fail "the PDF save dialog stayed open the second time"
for _ in $(seq 1 200); do [ -s "$pdfdir/E2E Red Numbers.pdf" ] && break; pause 0.1; done
[ -s "$pdfdir/E2E Red Numbers.pdf" ] || fail "the proposed file was not $pdfdir/E2E Red Numbers.pdf"
idle
# A third time naming the first file: asked first; No, then Cancel.
sum=$(md5sum <"$pdf")
print_dialog "" "the third time"
keys_to "Print Bingo sheets" alt+p
wait_window "Print to PDF file" >/dev/null || fail "no save dialog the third time"
keys_to "Print to PDF file" ctrl+a
xdotool type --delay 30 "$pdf"; xdotool key Return; idle
asked=$(xdotool search --onlyvisible --name "Print to PDF file" 2>/dev/null | wc -l)
[ "$asked" -ge 2 ] || fail "no question before replacing $pdf"
import -window root "$out/e2e_printing_replace.png"
xdotool key alt+n; idle
keys_to "Print to PDF file" Escape
gone "Print to PDF file" || fail "the PDF save dialog stayed open after Cancel"
idle "cancelled print"; alive "cancelled print"
[ "$(md5sum <"$pdf")" = "$sum" ] || fail "$pdf was replaced"
import -window root "$out/e2e_printing_cancelled.png"
exit_program
exit 0
INSIDE
run_inside
finish e2e_printing_layout.png e2e_printing_done.png e2e_printing_page1.png e2e_printing_again.png e2e_printing_replace.png e2e_printing_cancelled.png

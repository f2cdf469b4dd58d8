#!/usr/bin/env bash
# kinds.sh <program> <cvd_mkdata> <data sources> <output folder> <cvd_e2e_kinds_layout>
# Under a virtual X server with no printer queue, as a user would: a data
# folder holding the custom layout "Every Kind" (written by the helper: the
# rich text on a coloured background, text turned right and left, a serial
# and a random number field, a plain picture, a frame picture with its key
# colour, the background picture and two card grids) opened from
# "&Custom (any size, any qty)" and the chooser's "&Open", PREVIEW MODE,
# then Print: 2 sheets from serial 0041 with random numbers from 501 to 599,
# the save dialog "Print to PDF file" answered with a path.
# Checked: the preview shows the rich field's background, the plain picture's
# red and blue and the frame's green border where the layout puts them; the
# PDF has 2 pages, each with the rich text, both turned texts, its serial and
# a random number in range. Page 1 is rendered at the canvas's scale and put
# beside the preview's canvas; where each coloured object stands on both is
# written to e2e_kinds_positions.txt. Kept in the output folder:
# e2e_kinds_preview.png (the screen), e2e_kinds_printdialog.png,
# e2e_kinds.pdf, e2e_kinds_page1.png, e2e_kinds_side_by_side.png,
# e2e_kinds_positions.txt.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 helper=$5

need="pdfinfo pdftotext pdftoppm convert montage"
. "$(dirname "$0")/prepare.sh"
[ -x "$helper" ] || { echo "FAIL: layout helper missing: $helper"; exit 1; }
"$helper" "$data" >"$work/helper.log" 2>&1 || { echo "FAIL: layout helper"; cat "$work/helper.log"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_kinds
. "$(dirname "$0")/xwindows.sh"
on_fail() { cp "$work"/pdf/*.pdf "$out/" 2>/dev/null; }
. "$(dirname "$0")/sheets.sh"
near() { # box, x, y: the box's top-left lies within 8 pixels of (x, y)
  local w h x y; read -r w h x y < <(echo "$1" | tr 'x+' '  ')
  [ -n "$1" ] && [ $((x - $2)) -ge -8 ] && [ $((x - $2)) -le 8 ] && [ $((y - $3)) -ge -8 ] && [ $((y - $3)) -le 8 ]
}
# Without a window manager the main window sits at (40, 32): its tool bar at
# y 70 (save 66, print 92, select 124, text 148, preview 199). It is made
# tall enough that the letter-size canvas (612 x 792) shows whole.
pdfdir="$work/pdf"; mkdir -p "$pdfdir" "$work/home"
pdf="$pdfdir/kinds.pdf"
start_main HOME="$work/home" CUPS_SERVER=/nonexistent/cups.sock
tall_main
# "&Custom (any size, any qty)": the chooser offers the layout saved last.
choose_layout c o
# The layout window lies inside the main window: no X window of its own.
idle "open the layout"; alive "open the layout"
# SELECT MODE, then PREVIEW MODE.
xdotool mousemove 124 70 click 1; idle
xdotool mousemove 199 70 click 1; idle
xdotool mousemove 5 5; idle
import -window root "$out/e2e_kinds_preview.png"

# The canvas on the screen: the whole letter page, the printable area white.
letter_canvas "$out/e2e_kinds_preview.png" "$work/canvas.png"
# The rich field's background at (60, 42) from the page's top-left, 492 x 70.
rich=$(bbox "$work/canvas.png" "rgb(255,230,150)")
near "$rich" 60 42 || fail "the rich field's background is at \"$rich\" in the preview, not at (60, 42)"
# The plain picture's red and blue and the frame's green border at the top
# left and the top right of their 60 x 60 boxes (at 60 and 492, 132).
red=$(bbox "$work/canvas.png" "rgb(200,0,0)"); blue=$(bbox "$work/canvas.png" "rgb(0,0,200)")
green=$(bbox "$work/canvas.png" "rgb(0,160,0)")
near "$red" 60 132 || fail "the plain picture's red is at \"$red\" in the preview, not at (60, 132)"
[ -n "$blue" ] || fail "no blue of the plain picture in the preview"
near "$green" 492 132 || fail "the frame's green is at \"$green\" in the preview, not at (492, 132)"
# The frame's key colour never shows: what lies beneath shows through it.
[ -z "$(bbox "$work/canvas.png" "rgb(220,196,223)")" ] || fail "the frame's key colour shows in the preview"

# Print: 2 sheets (the quantity box has the focus), serials from 0041,
# random numbers from 501 to 599; the boxes found from the dialog's corner.
print_dialog 2
dialog_field 241 142 0041
dialog_field 302 173 501
dialog_field 392 173 599
import -window root "$out/e2e_kinds_printdialog.png"
print_pdf "$pdf"
cp "$pdf" "$out/e2e_kinds.pdf"

pages=$(pdf_pages "$pdf")
[ "$pages" = 2 ] || fail "the PDF has $pages pages, not 2"
randoms=""
for p in 1 2; do
  pdftotext -raw -f "$p" -l "$p" "$pdf" "$work/page$p.txt" || fail "pdftotext page $p"
  for want in Grand Prize Jackpot Rightwards Leftwards Words "004$p"; do
    grep -qw "$want" "$work/page$p.txt" || fail "page $p lacks \"$want\": $(tr '\n' ' ' <"$work/page$p.txt")"
  done
  # The random field shows its number in four digits, as the serial field does.
  r=$(grep -owE '0?5[0-9][0-9]' "$work/page$p.txt" | head -1)
  { [ -n "$r" ] && [ $((10#$r)) -ge 501 ] && [ $((10#$r)) -le 599 ]; } \
    || fail "page $p has no random number from 501 to 599: $(tr '\n' ' ' <"$work/page$p.txt")"
  randoms="$randoms $r"
done

# Page 1 at the canvas's scale (72 dpi: one design pixel a point) beside the
# preview's canvas, and where each coloured object stands on both.
page1="$out/e2e_kinds_page1.png"
page_png "$pdf" 1 72 "$page1"
side_by_side "$work/canvas.png" "$page1" "$out/e2e_kinds_side_by_side.png"
{
  echo "Where each object stands: WxH+X+Y in page pixels (72 dpi) from the page's top-left"
  printf '%-34s %-14s %s\n' "object (colour, region looked in)" "preview" "page 1"
  while IFS=: read -r what colour region within; do
    printf '%-34s %-14s %s\n' "$what" "$(rbbox "$work/canvas.png" "$colour" "$region" "$within")" \
      "$(rbbox "$page1" "$colour" "$region" "$within")"
  done <<'OBJECTS'
rich-text background:rgb(255,230,150):612x792+0+0
plain picture, red half:rgb(200,0,0):612x792+0+0
plain picture, blue half:rgb(0,0,200):612x792+0+0
frame picture, green border:rgb(0,160,0):612x792+0+0
frame picture, key colour:rgb(220,196,223):612x792+0+0
background picture, red border:rgb(178,34,34):612x792+0+0
text turned right (black, left):black:50x792+0+0:8
text turned left (black, right):black:50x792+562+0:8
left card grid (black):black:260x340+50+320:8
right card grid (black):black:260x340+302+320:8
serial number (black, bottom left):black:300x80+50+700:8
random number (black, bottom right):black:300x80+306+700:8
OBJECTS
  echo "(black: pixels within 8 per cent of black, so that drawn text counts)"
  echo "random numbers printed:$randoms"
} >"$out/e2e_kinds_positions.txt"
prich=$(bbox "$page1" "rgb(255,230,150)")
[ -n "$prich" ] || fail "no rich-text background on page 1"
exit_program
exit 0
INSIDE
# A screen taller than the others' so that the whole letter-size canvas fits.
screen=1280x1200x24
run_inside
cat "$out/e2e_kinds_positions.txt"
finish e2e_kinds_preview.png e2e_kinds_page1.png e2e_kinds_side_by_side.png e2e_kinds_positions.txt

#!/usr/bin/env bash
# samplelevel.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server with no printer queue, as a user would: the
# delivered "SAMPLE Bingo Night" opened from "&1-on" and the chooser's
# "&Open", PREVIEW MODE, then Print: one sheet from serial 0001 to the PDF
# file named in the save dialog. Page 1 is rendered at the canvas's scale
# (72 dpi: one design pixel a point) and put beside the preview's canvas.
# Checked on both: the serial (red) stands level with its "Card No." label
# (navy): their baselines within 1 pixel. Kept in the output folder:
# e2e_sample_preview.png (the screen), e2e_sample.pdf, e2e_sample_page1.png,
# e2e_sample_side_by_side.png, e2e_sample_level.txt.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

need="pdfinfo pdftoppm convert montage"
. "$(dirname "$0")/prepare.sh"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_sample
. "$(dirname "$0")/xwindows.sh"
. "$(dirname "$0")/sheets.sh"
# The bounding box "W H X Y" of the pixels of picture $1 within $3 (WxH+X+Y)
# that lie within $4 per cent of colour $2, in the picture's coordinates.
rbox() { rbbox "$@" | tr 'x+' '  '; }
# Where the label and the serial stand on picture $1 (a 612 x 792 page, top
# at row 0): "label: WxH+X+Y serial: WxH+X+Y", and whether their bottoms (the
# baselines: neither text has a descender) lie within 1 pixel.
level() {
  local lw lh lx ly sw sh sx sy
  read -r lw lh lx ly < <(rbox "$1" "rgb(25,45,110)" 130x50+310+690 30)
  read -r sw sh sx sy < <(rbox "$1" "rgb(178,34,34)" 100x50+444+690 30)
  [ -n "${lw:-}" ] && [ -n "${sw:-}" ] || { echo "missing"; return 1; }
  echo "label ${lw}x${lh}+${lx}+${ly} (bottom $((ly + lh))) serial ${sw}x${sh}+${sx}+${sy} (bottom $((sy + sh)))"
  local d=$(((ly + lh) - (sy + sh)))
  [ "$d" -ge -1 ] && [ "$d" -le 1 ]
}
pdfdir="$work/pdf"; mkdir -p "$pdfdir" "$work/home"
pdf="$pdfdir/sample.pdf"
start_main HOME="$work/home" CUPS_SERVER=/nonexistent/cups.sock
tall_main
# "&1-on": the chooser opens on the sample of the family.
choose_layout 1 o
idle "open the sample"; alive "open the sample"
xdotool mousemove 199 70 click 1; idle
xdotool mousemove 5 5; idle
import -window root "$out/e2e_sample_preview.png"
letter_canvas "$out/e2e_sample_preview.png" "$work/canvas.png"

# Print one sheet from serial 0001.
print_dialog 1
dialog_field 241 142 0001
print_pdf "$pdf"
cp "$pdf" "$out/e2e_sample.pdf"
page1="$out/e2e_sample_page1.png"
page_png "$pdf" 1 72 "$page1"
side_by_side "$work/canvas.png" "$page1" "$out/e2e_sample_side_by_side.png"
convert "$out/e2e_sample_side_by_side.png" -crop 1260x160+0+660 +repage "$out/e2e_sample_side_by_side_foot.png"
p=$(level "$work/canvas.png"); pok=$?
q=$(level "$page1"); qok=$?
{ echo "preview: $p"; echo "page 1:  $q"; } >"$out/e2e_sample_level.txt"
[ $pok -eq 0 ] || fail "in the preview the serial does not stand level with \"Card No.\": $p"
[ $qok -eq 0 ] || fail "on the printed page the serial does not stand level with \"Card No.\": $q"
exit_program
exit 0
INSIDE
# A screen taller than the others' so that the whole letter-size canvas fits.
screen=1280x1200x24
run_inside
cat "$out/e2e_sample_level.txt"
finish e2e_sample_preview.png e2e_sample_page1.png e2e_sample_side_by_side.png e2e_sample_level.txt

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

for tool in pdfinfo pdftoppm convert montage; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
. "$(dirname "$0")/prepare.sh"

cat >"$work/inside.sh" <<'INSIDE'
set -u
prog=$1 data=$2 out=$3 work=$4
fail() { echo "FAIL: $*"; import -window root "$out/e2e_sample_failed.png" 2>/dev/null; kill "$pid" 2>/dev/null; exit 1; }
. "$(dirname "$0")/xwindows.sh"
# The bounding box "W H X Y" of the pixels of picture $1 within $3 (WxH+X+Y)
# that lie within $4 per cent of colour $2, in the picture's coordinates.
rbox() {
  local x y; read -r _ _ x y < <(echo "$3" | tr 'x+' '  ')
  convert "$1" -crop "$3" +repage -alpha off \( +clone -fill "$2" -colorize 100 \) -compose difference -composite \
    -colorspace gray -threshold "$4%" -negate -bordercolor black -border 1 -trim -format '%w %h %X %Y' info: 2>/dev/null \
    | awk -v x="$x" -v y="$y" '$1 > 1 {printf "%d %d %d %d", $1, $2, $3 - 1 + x, $4 - 1 + y}'
}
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
start HOME="$work/home" CUPS_SERVER=/nonexistent/cups.sock
MAIN=$(wait_window "$main") || fail "no main window"
sleep 1
xdotool windowsize --sync "$MAIN" 1000 1120 2>/dev/null || xdotool windowsize "$MAIN" 1000 1120
sleep 1
# "&1-on": the chooser opens on the sample of the family.
keys_to "$main" alt+s 1
wait_window "Select a bingo card" >/dev/null || fail "no chooser"
keys_to "Select a bingo card" alt+o
gone "Select a bingo card" || fail "the chooser stayed open"
sleep 2; alive "open the sample"
xdotool mousemove 199 70 click 1; sleep 1.5
xdotool mousemove 5 5; sleep 0.5
import -window root "$out/e2e_sample_preview.png"
convert "$out/e2e_sample_preview.png" -crop 1280x1000+0+100 +repage "$work/below.png"
read -r cw ch cx cy < <(rbox "$work/below.png" "rgb(242,242,242)" 1280x1000+0+0 0)
[ "${cw:-0}x${ch:-0}" = 612x792 ] || fail "the canvas shows as ${cw:-?}x${ch:-?} on the screen, not 612x792 whole"
convert "$out/e2e_sample_preview.png" -crop "612x792+$cx+$((cy + 100))" +repage "$work/canvas.png" || fail "crop"

# Print one sheet from serial 0001.
xdotool mousemove 92 70 click 1
DLG=$(wait_window "Print Bingo sheets") || fail "no print dialog"
keys_to "Print Bingo sheets" ctrl+a
xdotool type "1"
xdotool mousemove --window "$DLG" 241 142 click 1; sleep 0.3; xdotool key ctrl+a; xdotool type "0001"; sleep 0.3
xdotool key alt+p
wait_window "Print to PDF file" >/dev/null || fail "no save dialog for the PDF"
keys_to "Print to PDF file" ctrl+a
xdotool type --delay 30 "$pdf"; xdotool key Return
gone "Print to PDF file" || fail "the PDF save dialog stayed open"
gone "Print Bingo sheets" || fail "the print dialog stayed open"
for _ in $(seq 1 60); do [ -s "$pdf" ] && break; sleep 0.5; done
sleep 2; alive "print"
[ -s "$pdf" ] || fail "no PDF where chosen"
cp "$pdf" "$out/e2e_sample.pdf"
pdftoppm -r 72 -f 1 -l 1 -png "$pdf" "$work/page" || fail "pdftoppm"
page1=$(ls "$work"/page-*1.png | head -1)
cp "$page1" "$out/e2e_sample_page1.png"
montage -label 'PREVIEW MODE (screen)' "$work/canvas.png" -label 'Printed page 1 (PDF, 72 dpi)' "$page1" \
  -tile 2x1 -geometry +8+8 -pointsize 16 "$out/e2e_sample_side_by_side.png" || fail "montage"
convert "$out/e2e_sample_side_by_side.png" -crop 1260x160+0+660 +repage "$out/e2e_sample_side_by_side_foot.png"
p=$(level "$work/canvas.png"); pok=$?
q=$(level "$page1"); qok=$?
{ echo "preview: $p"; echo "page 1:  $q"; } >"$out/e2e_sample_level.txt"
[ $pok -eq 0 ] || fail "in the preview the serial does not stand level with \"Card No.\": $p"
[ $qok -eq 0 ] || fail "on the printed page the serial does not stand level with \"Card No.\": $q"
exit_program
exit 0
INSIDE
xvfb-run -a -s "-screen 0 1280x1200x24" bash "$work/inside.sh" "$prog" "$data" "$out" "$work"
rc=$?
if [ $rc -ne 0 ]; then
  grep -v XDG_RUNTIME "$work/prog.err" 2>/dev/null | head -20
  exit $rc
fi
cat "$out/e2e_sample_level.txt"
finish e2e_sample_preview.png e2e_sample_page1.png e2e_sample_side_by_side.png e2e_sample_level.txt

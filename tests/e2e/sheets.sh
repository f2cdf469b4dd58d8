# Printing steps of the end-to-end scripts, sourced inside the virtual X
# server after xwindows.sh: the print dialog opened from the tool bar and its
# sheets printed to the PDF file named in the save dialog, a PDF's pages and
# a page rendered as PNG, where colours stand on a picture, and the preview's
# canvas cut out of a screenshot and put beside a printed page. The sourcing
# script defines fail().

# Print from the tool bar (at 92, 70) opens "Print Bingo sheets"; $1, when
# given, is typed into its quantity box (which has the focus); $2 names the
# step in the failure. $DLG is the dialog's window.
DLG=""
print_dialog() {
  xdotool mousemove 92 70 click 1
  DLG=$(wait_window "Print Bingo sheets") || fail "no print dialog${2:+ $2}"
  if [ -n "${1:-}" ]; then
    keys_to "Print Bingo sheets" ctrl+a
    xdotool type "$1"
  fi
}
# Types $3 into the print dialog's box at ($1, $2) from the dialog's top-left
# (the serial start at 241,142, the random range at 302,173 and 392,173).
dialog_field() {
  xdotool mousemove --window "$DLG" "$1" "$2" click 1; idle "click in the print dialog"
  xdotool key ctrl+a; xdotool type "$3"; idle "typing in the print dialog"
}
# Names the PDF file $1 in the open save dialog "Print to PDF file".
name_pdf() {
  keys_to "Print to PDF file" ctrl+a
  xdotool type --delay 30 "$1"; xdotool key Return
  gone "Print to PDF file" || fail "the PDF save dialog stayed open"
}
# The print dialog's Print (Alt+P), the sheets to the PDF file $1: the save
# dialog answered, the print dialog gone and the file written.
print_pdf() {
  xdotool key alt+p
  wait_window "Print to PDF file" >/dev/null || fail "no save dialog for the PDF"
  name_pdf "$1"
  gone "Print Bingo sheets" || fail "the print dialog stayed open"
  for _ in $(seq 1 300); do [ -s "$1" ] && break; pause 0.1; done
  idle "print"; alive "print"
  [ -s "$1" ] || fail "no PDF where chosen"
}

# The page count of the PDF $1.
pdf_pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
# Page $2 of the PDF $1 rendered at $3 dpi into the PNG file $4.
page_png() {
  pdftoppm -r "$3" -f "$2" -l "$2" -singlefile -png "$1" "$work/page" || fail "pdftoppm"
  cp "$work/page.png" "$4"
}

# The bounding box "WxH+X+Y" of the pixels of colour $2 in picture $1 (empty
# when there is none); $3: how far a pixel may differ, in per cent (none).
bbox() {
  convert "$1" -alpha off \( +clone -fill "$2" -colorize 100 \) -compose difference -composite \
    -colorspace gray -threshold "${3:-0}%" -negate -bordercolor black -border 1 -trim \
    -format '%w %h %X %Y' info: 2>/dev/null | awk '$1 > 1 {printf "%dx%d+%d+%d", $1, $2, $3 - 1, $4 - 1}'
}
# The same within the region $3 (WxH+X+Y) of the picture, in its coordinates;
# $4 as $3 of bbox.
rbbox() {
  local w h x y b bw bh bx by; read -r w h x y < <(echo "$3" | tr 'x+' '  ')
  convert "$1" -crop "$3" +repage "$work/region.png" 2>/dev/null || return 0
  b=$(bbox "$work/region.png" "$2" "${4:-0}"); [ -n "$b" ] || return 0
  read -r bw bh bx by < <(echo "$b" | tr 'x+' '  ')
  echo "${bw}x${bh}+$((bx + x))+$((by + y))"
}

# The main window made tall enough (on a 1280 x 1200 screen) that a
# letter-size canvas (612 x 792) shows whole.
tall_main() {
  xdotool windowsize --sync "$MAIN" 1000 1120 2>/dev/null || xdotool windowsize "$MAIN" 1000 1120
  idle "the main window made tall"
}
# The letter-size canvas on the screenshot $1 cut out into $2: the layout
# window shows the whole page (one design pixel a screen pixel), the
# printer's margins in the surround's grey, so the page's corner is the
# corner of the grey (looked for beneath the tool bar).
letter_canvas() {
  convert "$1" -crop 1280x1000+0+100 +repage "$work/below.png"
  local page cx cy; page=$(bbox "$work/below.png" "rgb(242,242,242)")
  [ "${page%%+*}" = 612x792 ] || fail "the canvas shows as \"$page\" on the screen, not 612x792 whole"
  read -r _ _ cx cy < <(echo "$page" | tr 'x+' '  ')
  convert "$1" -crop "612x792+$cx+$((cy + 100))" +repage "$2" || fail "crop the canvas"
}
# The preview's canvas $1 beside the printed page $2 (72 dpi), into $3.
side_by_side() {
  montage -label 'PREVIEW MODE (screen)' "$1" -label 'Printed page 1 (PDF, 72 dpi)' "$2" \
    -tile 2x1 -geometry +8+8 -pointsize 16 "$3" || fail "montage"
}

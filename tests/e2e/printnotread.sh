#!/usr/bin/env bash
# printnotread.sh <program> <cvd_mkdata> <data sources> <output folder> <libcvd_e2e_readfault.so>
# Under a virtual X server with no printer queue, the share of the data
# folder drops while a layout opens: the fault shim (readfault.cpp, loaded
# with LD_PRELOAD) makes every read of layout.dbt fail with EIO while the
# file $work/drop exists. With the drop on, the user opens the delivered
# "SAMPLE Bingo Night" from "&1-on" and the chooser's "&Open": one box names
# layout.dbt and the slots whose texts could not be read, and the window
# opens without them. The share is back, and the user prints from the tool
# bar: the box "Layout not printed" names layout.dbt and says that nothing
# is printed; no print dialog opens, no save dialog asks for a PDF file, no
# board queue (boards.dbf) is made, and layout.dbf and layout.dbt keep their
# bytes. Closed and opened again with the share back, the layout prints as
# ever: the print dialog opens (and is cancelled). Screenshots left in the
# output folder: e2e_printnotread_opened.png (the box of the opening),
# e2e_printnotread_refused.png (the refusal), e2e_printnotread_again.png
# (the print dialog of the layout read whole).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 shim=$5

. "$(dirname "$0")/prepare.sh"
[ -f "$shim" ] || { echo "FAIL: fault shim missing: $shim"; exit 1; }
[ -e "$data/boards.dbf" ] && { echo "FAIL: the fresh data folder holds a board queue"; exit 1; }
for f in layout.dbf layout.dbt; do cp "$data/$f" "$work/$f.before"; done

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_printnotread
. "$(dirname "$0")/xwindows.sh"
shim=$5
chooser="Select a bingo card"
opened="Damaged table"
refused="Layout not printed"
dialog="Print Bingo sheets"
on_fail() { xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do echo "  window: $(xdotool getwindowname "$w")"; done; }
# Nothing was printed or written: no PDF file under the home folder, no
# board queue, the layouts' files as they were.
nothing_written() {
  [ -z "$(find "$work/home" -name '*.pdf' 2>/dev/null)" ] || fail "a PDF file was written ($1)"
  [ -e "$data/boards.dbf" ] && fail "a board queue was made ($1)"
  local f
  for f in layout.dbf layout.dbt; do
    cmp -s "$work/$f.before" "$data/$f" || fail "$f changed ($1)"
  done
}
# Without a window manager the main window sits at the screen's top-left:
# Print on its tool bar at (92, 70), the 1-on layout window's close box at
# (830, 101).
print() { xdotool mousemove 92 70 click 1; idle "Print"; }
mkdir -p "$work/home"
start_main HOME="$work/home" CUPS_SERVER=/nonexistent/cups.sock \
  LD_PRELOAD="$shim" CVD_READFAULT_FILES=layout.dbt CVD_READFAULT_WHILE="$work/drop"

# The share drops while the layout opens.
: >"$work/drop"
choose_layout 1 o
wait_window "$opened" >/dev/null || fail "no box about the texts not read at the opening"
shot e2e_printnotread_opened.png
keys_to "$opened" Return
gone "$opened" || fail "the box of the opening stayed open"
alive "the opening"

# The share is back; the window holds the texts it could not read.
rm "$work/drop"
print
wait_window "$refused" >/dev/null || fail "Print did not refuse a layout whose texts were not read"
shown "$dialog" && fail "a print dialog beside the refusal"
shot e2e_printnotread_refused.png
keys_to "$refused" Return
gone "$refused" || fail "the refusal stayed open"
shown "$dialog" && fail "a print dialog after the refusal"
alive "the refusal"
nothing_written "the refusal"

# Closed and opened again, read whole: Print offers its dialog.
xdotool mousemove 830 101 click 1
wait_window "$chooser" >/dev/null || fail "the chooser did not come back"
keys_to "$chooser" alt+o
gone "$chooser" || fail "the chooser stayed open"
shown "$opened" && fail "a box about texts not read with the share back"
print
shown "$refused" && fail "Print refused the layout read whole"
wait_window "$dialog" >/dev/null || fail "no print dialog for the layout read whole"
shot e2e_printnotread_again.png
keys_to "$dialog" Escape
gone "$dialog" || fail "the print dialog stayed open"
alive "the print dialog"
exit_program
exit 0
INSIDE

run_inside "$shim"
for f in layout.dbf layout.dbt; do
  cmp -s "$work/$f.before" "$data/$f" || { echo "FAIL: $f changed"; exit 1; }
done
# The reads that failed at the opening are logged, each naming layout.dbt
# and the cause; nothing else is.
log="$data/RTERROR.LOG"
n=$(grep -c '^\*\** ERROR \**$' "$log" 2>/dev/null)
[ "${n:-0}" -gt 0 ] || { echo "FAIL: the reads that failed were not logged"; exit 1; }
[ "$(grep -c '^File name: .*/layout\.dbt$' "$log")" = "$n" ] || { echo "FAIL: a logged error does not name layout.dbt"; cat "$log"; exit 1; }
[ "$(grep -c '^Description: .*/layout\.dbt: the memo field OT[0-9]* of record [0-9]*: cannot read the memo file: Input/output error$' "$log")" = "$n" ] ||
  { echo "FAIL: a logged error does not give the cause"; cat "$log"; exit 1; }
mv "$log" "$work/RTERROR.LOG"
finish e2e_printnotread_opened.png e2e_printnotread_refused.png e2e_printnotread_again.png

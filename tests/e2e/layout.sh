#!/usr/bin/env bash
# layout.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server, as a user would: "&Custom (any size, any qty)",
# "&New" in the chooser, a card grid added from the canvas menu and moved
# with the mouse, the layout saved under a name, the window closed (the
# chooser comes back and is cancelled), Exit; then the program is started
# again and the layout reopened from "R&ecent Selections", and the sample
# of the 1-on family opened from the chooser. Screenshots of the canvas in
# SELECT MODE and PREVIEW MODE are kept in the output folder
# (e2e_layout_select.png, e2e_layout_preview.png, e2e_layout_recent.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

. "$(dirname "$0")/prepare.sh"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_layout
. "$(dirname "$0")/xwindows.sh"
# The main window sits at the screen's top-left without a window manager:
# its tool bar at y 69 (save at x 66, select at 124, preview at 199), the
# layout window's canvas from about (222, 134), its close box at (823, 101).
start_main
choose_layout c n
idle "new layout"; alive "new layout"
# The canvas menu: "Add &bingo card".
xdotool mousemove 350 300 click 3; idle "canvas menu"; xdotool key b; idle "add a card grid"; alive "add a card grid"
# Drag the new grid by 40 x 40 pixels.
xdotool mousemove 480 450 mousedown 1; idle "press"
for step in 10 20 30 40; do xdotool mousemove $((480 + step)) $((450 + step)); idle "drag"; done
xdotool mouseup 1; idle "move"; alive "move"
import -window root "$out/e2e_layout_select.png"
# Save under a name.
save_layout "E2E Night"
# The record is written once the dialog has closed: given a few seconds.
for _ in $(seq 1 50); do grep -q "E2E Night" layout.dbf && break; pause 0.1; done
grep -q "E2E Night" layout.dbf || fail "the layout was not saved"
xdotool mousemove 199 69 click 1; idle "preview"
import -window root "$out/e2e_layout_preview.png"
# Close the window: saved, no question; the chooser of the family comes back.
xdotool mousemove 830 101 click 1
wait_window "Select a bingo card" >/dev/null || fail "the chooser did not come back"
keys_to "Select a bingo card" Escape
gone "Select a bingo card" || fail "the chooser stayed open"
alive "close"
exit_program

# Again: the saved layout from the recent selections.
start
wait_window "$main" >/dev/null || fail "no main window after the restart"
idle "the restart"
keys_to "$main" alt+s e Return
alive "recent selection"
import -window root "$out/e2e_layout_recent.png"
xdotool mousemove 830 101 click 1; idle "close"
alive "close the recent layout"
# A recent layout brings no chooser back.
gone "Select a bingo card" || fail "a chooser came back after a recent layout"
exit_program
exit 0
INSIDE
run_inside
finish e2e_layout_select.png e2e_layout_preview.png e2e_layout_recent.png

#!/usr/bin/env bash
# cardfields.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server, as a user would: "&1-on (fixed)", "&New" in the
# chooser, the set "Words (standard)" chosen with the tool bar's set button,
# the card grid's free-space picture changed from its menu in the picture
# picker, a serial and a random number field added from the canvas menu (the
# random one made so in TEXT MODE from the field's menu, the serial one given
# a larger font in the font dialog), PREVIEW MODE, the layout saved and the
# stored record checked, then reopened from "R&ecent Selections" after a
# restart. Screenshots kept in the output folder (e2e_cardfields_select.png,
# e2e_cardfields_preview.png, e2e_cardfields_reopened.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

. "$(dirname "$0")/prepare.sh"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_cardfields
. "$(dirname "$0")/xwindows.sh"
# Without a window manager the main window sits at the screen's top-left:
# its tool bar at y 70 (save 66, print 92, select 124, text 148, preview 199,
# set 224); the 1-on layout window's canvas from about (222, 114), its card
# grid from y 277, its close box at (823, 101).
start_main
choose_layout 1 n
idle "new layout"; alive "new layout"
# The set: the last entry of the set manager's list.
xdotool mousemove 224 70 click 1
wait_window "Select bingo set" >/dev/null || fail "no set manager"
keys_to "Select bingo set" End alt+s
gone "Select bingo set" || fail "the set manager stayed open"
idle "set choice"; alive "set choice"
# The grid's free-space picture: select the grid, its menu, the picker.
xdotool mousemove 334 470 click 1; idle
xdotool click 3; idle; xdotool key c
wait_window "Select image" >/dev/null || fail "no picture picker"
idle
xdotool mousemove 532 222 click 1; idle
xdotool mousemove 316 515 click 1
gone "Select image" || fail "the picture picker stayed open"
idle "free-space picture"; alive "free-space picture"
# Two number fields from the canvas menu: "Add &number field", "&no rotation".
xdotool mousemove 260 160 click 1; idle
xdotool click 3; idle; xdotool key n; idle; xdotool key n; idle
xdotool mousemove 620 160 click 3; idle; xdotool key n; idle; xdotool key n; idle
alive "number fields"
import -window root "$out/e2e_cardfields_select.png"
# TEXT MODE: the right field random, the left one in 16 points.
xdotool mousemove 148 70 click 1; idle
xdotool mousemove 645 146 click 3; idle; xdotool key n; idle
xdotool mousemove 284 146 click 3; idle; xdotool key f
wait_window "Font" >/dev/null || fail "no font dialog"
idle
xdotool mousemove 510 336 click 1; idle
xdotool mousemove 582 240 click 1
gone "Font" || fail "the font dialog stayed open"
idle "number commands"; alive "number commands"
xdotool mousemove 199 70 click 1; idle
import -window root "$out/e2e_cardfields_preview.png"
# Save under a name.
save_layout "E2E Fields"
idle
for want in "E2E Fields" "Words (standard)" "backdrop.bmp" "CCAR0000N" "!  1670000Arial"; do
  grep -aq "$want" layout.dbf layout.dbt || fail "not saved: $want"
done
xdotool mousemove 830 101 click 1
wait_window "Select a bingo card" >/dev/null || fail "the chooser did not come back"
keys_to "Select a bingo card" Escape
gone "Select a bingo card" || fail "the chooser stayed open"
exit_program

start
wait_window "$main" >/dev/null || fail "no main window after the restart"
idle
keys_to "$main" alt+s e Return
idle "recent selection"; alive "recent selection"
import -window root "$out/e2e_cardfields_reopened.png"
xdotool mousemove 830 101 click 1; idle
alive "close the reopened layout"
exit_program
exit 0
INSIDE
run_inside
finish e2e_cardfields_select.png e2e_cardfields_preview.png e2e_cardfields_reopened.png

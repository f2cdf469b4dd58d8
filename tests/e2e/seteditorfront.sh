#!/usr/bin/env bash
# seteditorfront.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server with a window manager (openbox), the set editor
# opened over a layout window: a new 1-on layout is opened, then
# "Bingo &Set Manager" and "&Select" open the set editor,
# which must stand in front of the layout window, active: keys typed go to
# it (Ctrl+F4 closes the active child: the set editor, not the layout). The
# screenshots e2e_seteditorfront.png (the two windows as they stand) and
# e2e_seteditorfront_after.png (after the first Ctrl+F4) are left in the
# output folder. Without openbox the test is skipped (77): with no window
# manager the fault it looks for does not show, and a pass would prove
# nothing.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4
need="openbox"

. "$(dirname "$0")/prepare.sh"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_seteditorfront
. "$(dirname "$0")/xwindows.sh"
openbox --config-file /dev/null >/dev/null 2>&1 &
wm=$!
pause 1
kill -0 "$wm" 2>/dev/null || { echo "SKIP: openbox did not start"; exit 77; }
on_fail() { kill "$wm" 2>/dev/null; }
start_main
choose_layout 1 n
manager="Select bingo set"
keys_to "$main" alt+u s
wait_window "$manager" >/dev/null || fail "no set manager"
keys_to "$manager" alt+s
gone "$manager" || fail "the set manager stayed open"
idle "the set editor's opening"
shot e2e_seteditorfront.png
# The active child takes Ctrl+F4: the set editor closes without a word (it
# holds no change); the layout window, had it been active, would ask
# "Changes to Bingo card" about its new layout.
keys_to "$main" ctrl+F4
shot e2e_seteditorfront_after.png
shown "Changes to Bingo card" && fail "Ctrl+F4 reached the layout window: the set editor was not the active child"
alive "Ctrl+F4"
# Now the layout window is the active child: Ctrl+F4 asks about its layout.
keys_to "$main" ctrl+F4
wait_window "Changes to Bingo card" >/dev/null || fail "Ctrl+F4 did not reach the layout window"
keys_to "Changes to Bingo card" alt+n
gone "Changes to Bingo card" || fail "the question stayed open"
# The chooser of the layout's family comes back: cancelled.
wait_window "Select a bingo card" >/dev/null || fail "the chooser did not come back"
keys_to "Select a bingo card" Escape
gone "Select a bingo card" || fail "the chooser stayed open"
alive "closing the layout window"
exit_program
on_fail
exit 0
INSIDE

run_inside
finish e2e_seteditorfront.png

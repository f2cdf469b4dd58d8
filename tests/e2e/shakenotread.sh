#!/usr/bin/env bash
# shakenotread.sh <program> <cvd_mkdata> <data sources> <output folder> <libcvd_e2e_readfault.so>
# Under a virtual X server, the share of the data folder drops for a while
# during a caller's session: the fault shim (readfault.cpp, loaded with
# LD_PRELOAD) makes every read of bcalled.dbf fail with EIO while the file
# $work/drop exists. The user opens "Bingo C&aller" on the set the set
# manager offers and calls one item (Shake, Pick). With the drop on, Shake
# shows the box "Bingo Caller" that names bcalled.dbf and the cause and says
# that the Shake called nothing; a second Shake says the same (never a beep
# alone, as if every item were called), and Pick calls nothing: bcalled.dbf
# keeps its bytes. No box of the table engine comes up. With the drop off,
# the next Shake reads the calls again, and Pick calls a second item (75
# records, 2 called). Screenshots left in the output folder:
# e2e_shakenotread_called.png (the first call), e2e_shakenotread_box.png
# (the box of the first Shake with the drop on, the board behind it),
# e2e_shakenotread_again.png (the box of the second Shake),
# e2e_shakenotread_back.png (the second call once the share is back).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 shim=$5

. "$(dirname "$0")/prepare.sh"
[ -f "$shim" ] || { echo "FAIL: fault shim missing: $shim"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_shakenotread
. "$(dirname "$0")/xwindows.sh"
shim=$5
manager="Select bingo set"
caller="Bingo Caller"
engine="ERROR"
on_fail() { xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do echo "  window: $(xdotool getwindowname "$w")"; done; }
# The records of bcalled.dbf and how many are called ("<records> <called>").
calls() { /usr/bin/python3 "$work/called.py" "$data/bcalled.dbf"; }
# The caller's Shake and Pick are at (70, 626) and (180, 626) of the main
# window (no window manager). A Shake that runs ticks until Pick: the
# program settles only after Pick, or when the Shake ran not at all.
shake() { xdotool mousemove --window "$MAIN" 70 626 click 1; }
pick() { xdotool mousemove --window "$MAIN" 180 626 click 1; idle "Pick"; }
# The box of a Shake that could not read the calls: its words are on the
# screenshot $1; answered with Return. No box of the table engine.
told_not_read() {
  wait_window "$caller" >/dev/null || fail "no box \"$caller\" at a Shake with bcalled.dbf unreadable ($1)"
  shown "$engine" && fail "a box of the table engine at the Shake ($1)"
  shot "$1"
  keys_to "$caller" Return
  gone "$caller" || fail "the box \"$caller\" stayed open ($1)"
  alive "$1"
}

start_main LD_PRELOAD="$shim" CVD_READFAULT_FILES=bcalled.dbf CVD_READFAULT_WHILE="$work/drop"
keys_to "$main" alt+s Right Right Return
wait_window "$manager" >/dev/null || fail "no set manager"
keys_to "$manager" alt+s
gone "$manager" || fail "the set manager stayed open"
shake; pause 0.3; pick
[ "$(calls)" = "75 1" ] || fail "the first call is not in bcalled.dbf: $(calls)"
shot e2e_shakenotread_called.png
cp "$data/bcalled.dbf" "$work/bcalled.before"

# The share drops: Shake says so, twice, and calls nothing.
: >"$work/drop"
shake
told_not_read e2e_shakenotread_box.png
shake
told_not_read e2e_shakenotread_again.png
pick
shown "$caller" && fail "a box at Pick after a Shake that called nothing"
cmp -s "$work/bcalled.before" "$data/bcalled.dbf" || fail "bcalled.dbf changed while it could not be read: $(calls)"

# The share is back: the next Shake reads the calls and calls.
rm "$work/drop"
shake
pause 0.3
shown "$caller" && fail "a box at the Shake with the share back"
shown "$engine" && fail "a box of the table engine with the share back"
pick
[ "$(calls)" = "75 2" ] || fail "no second call once the share was back: $(calls)"
shot e2e_shakenotread_back.png
keys_to "$main" alt+c
keys_to "Terminate calling session" alt+y
gone "Terminate calling session" || fail "the close question stayed open"
exit_program
exit 0
INSIDE

run_inside "$shim"
finish e2e_shakenotread_called.png e2e_shakenotread_box.png e2e_shakenotread_again.png e2e_shakenotread_back.png

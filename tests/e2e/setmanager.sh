#!/usr/bin/env bash
# setmanager.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server, the set library as a user drives it with the
# keyboard: "Bingo &Set Manager" opens the set manager; a Standard set is
# refused a new name; a new set of any combination is added, which opens
# the set editor on it; after Exit and a new start the set is renamed and then
# deleted in the set manager, which is left with "&Cancel and Return". The
# tables are read back after each run. Screenshots of the set manager, the
# new-set dialog and the set editor are left in the output folder
# (e2e_setmanager.png, e2e_newset.png, e2e_newseteditor.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

. "$(dirname "$0")/prepare.sh"

# How often a set name stands in bsets.dbf (one per column record).
records() { grep -ao -- "$1" "$data/bsets.dbf" | wc -l; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_setmanager
. "$(dirname "$0")/xwindows.sh"
step=$5
# A box that must appear, answered with keys, and must then close.
answer() { wait_window "$1" >/dev/null || fail "\"$1\" did not open"; keys_to "$@"; gone "$1" || fail "\"$1\" stayed open"; }
typed() { xdotool type --delay 30 "$1"; idle; }
start_main
manager="Select bingo set"
keys_to "$main" alt+s Right s
wait_window "$manager" >/dev/null || fail "no set manager"
if [ "$step" = 1 ]; then
  idle; import -window root "$out/e2e_setmanager.png"
  # The last set, "Words (standard)", is a Standard set: no new name.
  keys_to "$manager" End alt+r
  answer "This action is not permitted" Return
  # A new set of any combination of text and pictures (the first radio
  # button in the tab order, after the name, "&OK" and "&Cancel").
  keys_to "$manager" alt+a
  wait_window "Name a new set" >/dev/null || fail "no new-set dialog"
  typed "  Farm Animals  "
  keys_to "Name a new set" Tab Tab Tab space
  idle; import -window root "$out/e2e_newset.png"
  keys_to "Name a new set" alt+o
  gone "$manager" || fail "the set manager stayed open after the new set"
  # The set editor, a window inside the main window, opens on the new set.
  idle; import -window root "$out/e2e_newseteditor.png"
else
  # The new set is listed first: a new name, then deleted.
  keys_to "$manager" Home alt+r
  wait_window "Rename a set" >/dev/null || fail "no rename dialog"
  typed "Farm"
  keys_to "Rename a set" alt+o
  gone "Rename a set" || fail "the rename dialog stayed open"
  grep -aq "Farm      " "$data/bsets.dbf" || fail "the set was not renamed"
  keys_to "$manager" alt+d
  answer "Delete the selected set\\?" Return
  keys_to "$manager" alt+c
  gone "$manager" || fail "Cancel and Return did not close the set manager"
fi
alive "set manager"
exit_program
exit 0
INSIDE

itemspecs=$(records '!  1470000Arial')
run_inside 1
[ "$(records 'Farm Animals')" -eq 5 ] || { echo "FAIL: the new set has not five column records"; exit 1; }
# Any combination: the new set brings no formats for item texts.
[ "$(records '!  1470000Arial')" -eq "$itemspecs" ] || { echo "FAIL: the new set is not of any combination"; exit 1; }
run_inside 2
[ "$(records 'Farm')" -eq 0 ] || { echo "FAIL: the set was not deleted"; exit 1; }
[ "$(records 'Words (standard)')" -eq 5 ] || { echo "FAIL: the Standard set changed"; exit 1; }
finish e2e_setmanager.png e2e_newset.png e2e_newseteditor.png

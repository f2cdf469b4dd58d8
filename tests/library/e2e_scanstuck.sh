#!/usr/bin/env bash
# e2e_scanstuck.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server, scans into the picture library from "&Graphics
# Manager" twice, each time in a program of its own that then ends by Exit:
# first from SANE's test device with its transfer jammed (the error is
# shown), then from a device whose read and whose cancel never return
# ($out/sane/libsane-cvdjam.so.1): the "Scanning" box waits, Cancel ends it
# with the error a few seconds on, and Exit still ends the program at once;
# then, in a third program, from that device with its search for devices
# never returning: the box waits for the device list, Cancel ends it with
# nothing told, and the manager closes and the program exits as usual.
# Screenshots: e2e_scanstuck_jammed.png, e2e_scanstuck_scanning.png,
# e2e_scanstuck_stopping.png (just after Cancel), e2e_scanstuck_error.png,
# e2e_scanstuck_after.png, e2e_scanstuck_searching.png.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

[ -f "$out/sane/libsane-cvdjam.so.1" ] || { echo "FAIL: the jammed backend was not built"; exit 1; }
. "$(dirname "$0")/../e2e/prepare.sh"
# SANE's test backend, every read of its transfers failing with a paper jam.
mkdir -p "$work/jammed" "$work/stuck"
echo test >"$work/jammed/dll.conf"
printf 'number_of_devices 1\nresolution 25.0\nbr_x 40.0\nbr_y 20.0\nread-status-code "SANE_STATUS_JAMMED"\n' \
  >"$work/jammed/test.conf"
# Only the device that never stops.
echo cvdjam >"$work/stuck/dll.conf"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_scanstuck
. "$(dirname "$0")/xwindows.sh"
mgr="Select an image"
open_manager() {
  keys_to "$main" alt+s Right g
  wait_window "$mgr" >/dev/null || fail "\"&Graphics Manager\" opened nothing"
  idle "the graphics manager"   # a scan chosen before the device list comes waits for it
}
# "S&can new image" and "&Cancel" share Alt+C: the buttons are clicked (the
# dialog font's base units are 6 x 13: Scan at 8,213 74x12, Cancel at
# 102,192 34x12 dialog units).
scan() { press_in "$mgr" 67 356; }
close_manager() { click_in "$mgr" 178 322; gone "$mgr" || fail "Cancel left the manager open"; }

# 1. A jammed transfer: its error is shown, the progress box goes.
start_main SANE_CONFIG_DIR="$work/jammed"
open_manager
scan
wait_window "Scanner error" >/dev/null || fail "no error box after a jammed transfer"
shot e2e_scanstuck_jammed.png
keys_to "Scanner error" Return
gone "Scanner error" || fail "the error box stayed open"
gone "Scanning" || fail "the progress box stayed after the jammed transfer"
ls "$data/assets" | grep -qi '^scan' && fail "a jammed transfer left a picture"
close_manager
exit_program

# 2. A device that never stops: the box waits until Cancel, then the error.
start_main SANE_CONFIG_DIR="$work/stuck" LD_LIBRARY_PATH="$out/sane"
open_manager
scan
wait_window "Scanning" >/dev/null || fail "no progress box"
# Still scanning two seconds on: the device never stops by itself.
sleep 2
shown "Scanning" || fail "the scan of the jammed device ended by itself"
shot e2e_scanstuck_scanning.png
keys_to "Scanning" alt+c
shot e2e_scanstuck_stopping.png
wait_window "Scanner error" >/dev/null || fail "no error box after Cancel"
shot e2e_scanstuck_error.png
keys_to "Scanner error" Return
gone "Scanner error" || fail "the error box stayed open"
gone "Scanning" || fail "the progress box stayed after Cancel"
alive "the cancelled scan"
shot e2e_scanstuck_after.png
close_manager
t0=$(date +%s%N)
exit_program
t1=$(date +%s%N)
echo "Exit ended the program $(( (t1 - t0) / 1000000 )) ms after the menu keys"

# 3. A device search that never returns: Scan waits for the device list with
# the box up, Cancel ends the wait with nothing told, and the manager takes
# input again.
start_main SANE_CONFIG_DIR="$work/stuck" LD_LIBRARY_PATH="$out/sane" CVD_JAM_NO_LIST=1
open_manager
scan
wait_window "Scanning" >/dev/null || fail "no box while the device list is awaited"
shot e2e_scanstuck_searching.png
keys_to "Scanning" alt+c
gone "Scanning" || fail "Cancel left the box up while the device list was awaited"
shown "Scanner error" && fail "a cancelled search for scanners was told as an error"
alive "the cancelled search for scanners"
close_manager
exit_program
exit 0
INSIDE
run_inside
finish e2e_scanstuck_jammed.png e2e_scanstuck_scanning.png e2e_scanstuck_stopping.png e2e_scanstuck_error.png e2e_scanstuck_after.png \
  e2e_scanstuck_searching.png

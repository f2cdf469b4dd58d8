#!/usr/bin/env bash
# e2e_pictures.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server, opens "&Graphics Manager" from the main menu and
# drives it with the keyboard as a user would: a picture renamed (a name
# climbing out of the picture folder refused first), a file that is no
# picture shown with its note and deleted, a picture scanned from SANE's
# test device and saved into the picture folder, Cancel, and the manager
# opened again as it was left. The files in "assets" are checked after each
# step. Screenshots: e2e_pictures_open.png, e2e_pictures_broken.png,
# e2e_pictures_scanned.png.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

. "$(dirname "$0")/../e2e/prepare.sh"
cp "$data/assets/freespot.bmp" "$data/assets/apple.bmp"
printf 'this is no picture' >"$data/assets/broken.bmp"
# SANE with its test backend only.
mkdir -p "$work/sane"
echo test >"$work/sane/dll.conf"
printf 'number_of_devices 1\nresolution 25.0\nbr_x 40.0\nbr_y 20.0\n' >"$work/sane/test.conf"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_pictures
. "$(dirname "$0")/xwindows.sh"
on_fail() { ls "$data/assets"; }
type_to() {
  local id; id=$(wait_window "$1") || fail "no window \"$1\""
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  idle "focus on $1"
  xdotool key ctrl+a
  xdotool type --delay 30 "$2"
  idle "typing into $1"
}
has() { [ -f "$data/assets/$1" ]; }

start_main SANE_CONFIG_DIR="$work/sane"
mgr="Select an image"
keys_to "$main" alt+s Right g
wait_window "$mgr" >/dev/null || fail "\"&Graphics Manager\" opened nothing"
shot e2e_pictures_open.png

# Rename apple.bmp (the first entry): a name out of the folder is refused.
keys_to "$mgr" Home alt+r
type_to "Rename file" "../escape.bmp"
keys_to "Rename file" alt+r
keys_to "Error renaming file" Return
[ -f "$data/escape.bmp" ] && fail "a rename left the picture folder"
type_to "Rename file" "pear.bmp"
keys_to "Rename file" alt+r
gone "Rename file" || fail "the rename dialog stayed open"
has pear.bmp && ! has apple.bmp || fail "apple.bmp was not renamed to pear.bmp"

# broken.bmp: the second entry now (backdrop, broken, freespot, pear).
keys_to "$mgr" Home Down
shot e2e_pictures_broken.png
keys_to "$mgr" alt+d
keys_to "Delete selected image file\\?" Return
gone "Delete selected image file\\?" || fail "the delete question stayed open"
has broken.bmp && fail "broken.bmp was not deleted"

# A scan from the test device, saved under a name of our choosing. "S&can
# new image" and "&Cancel" share Alt+C: the buttons are clicked (the dialog
# font's base units are 6 x 13: Scan at 8,213 74x12, Cancel at 102,192 34x12
# dialog units).
press_in "$mgr" 67 356
# The scan starts SANE and its test device, which can take long on a busy
# machine.
wait_window "Save scanned image as .BMP file" 60 >/dev/null || fail "no save dialog after the scan"
type_to "Save scanned image as .BMP file" "$data/scan1.bmp"
keys_to "Save scanned image as .BMP file" Return
gone "Save scanned image as .BMP file" || fail "the save dialog stayed open"
for _ in $(seq 1 50); do has scan1.bmp && break; pause 0.1; done
has scan1.bmp || fail "the scan was not saved into the picture folder"
[ "$(head -c 2 "$data/assets/scan1.bmp")" = "BM" ] || fail "scan1.bmp is no BMP file"
[ -f "$data/scan1.bmp" ] && fail "the scan was saved outside the picture folder"
shot e2e_pictures_scanned.png

# Cancel, then the same manager again.
click_in "$mgr" 178 322
gone "$mgr" || fail "Cancel left the manager open"
keys_to "$main" alt+s Right g
wait_window "$mgr" >/dev/null || fail "the manager did not open again"
click_in "$mgr" 178 322
exit_program
exit 0
INSIDE
run_inside
finish e2e_pictures_open.png e2e_pictures_broken.png e2e_pictures_scanned.png

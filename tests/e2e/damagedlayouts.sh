#!/usr/bin/env bash
# damagedlayouts.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server, a damaged layouts table as a user meets it: for
# each damage (layout.dbf cut in the middle of a record, its record count
# set to 5,000, cut to its header, layout.dbt missing) the program starts,
# its error box is answered with Ignore, and the layout chooser of "&1-on
# (fixed)" is opened twice. The start and each opening of the chooser show
# one error box and write one entry to RTERROR.LOG. Screenshots of the box
# and of the chooser behind it are left in the output folder
# (e2e_damagedlayouts_box.png, e2e_damagedlayouts_chooser.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4
need=python3

. "$(dirname "$0")/prepare.sh"
cp -a "$data" "$work/pristine"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_damagedlayouts
. "$(dirname "$0")/xwindows.sh"
damage=$5
entries() { grep -c 'ERROR \*\*\*\*\*\*' "$data/RTERROR.LOG" 2>/dev/null || echo 0; }
# The step's error box, answered with Ignore (the button after the default
# Retry); once the program has settled no second box is shown, and the log
# holds $2 entries in all.
one_box() {
  wait_window "ERROR" >/dev/null || fail "$damage, $1: no error box"
  [ "$1" = chooser1 ] && [ "$damage" = middle ] && shot e2e_damagedlayouts_box.png
  keys_to "ERROR" Tab space
  gone "ERROR" || fail "the error box stayed open"
  idle "$1"
  shown "ERROR" && fail "$damage, $1: a second error box"
  [ "$(entries)" -eq "$2" ] || fail "$damage, $1: $(entries) entries in RTERROR.LOG, not $2"
}
start
one_box start 1
MAIN=$(wait_window "$main") || fail "no main window"
idle "the start"
for i in 1 2; do
  keys_to "$main" alt+s 1
  one_box "chooser$i" $((i + 1))
  wait_window "Select a bingo card" >/dev/null || fail "$damage: no chooser after its error box"
  [ "$i" = 2 ] && [ "$damage" = middle ] && shot e2e_damagedlayouts_chooser.png
  keys_to "Select a bingo card" alt+c
  gone "Select a bingo card" || fail "the chooser stayed open"
done
alive "the chooser's openings"
exit_program
exit 0
INSIDE

for damage in middle count5000 header nodbt; do
  rm -rf "$data" && cp -a "$work/pristine" "$data"
  python3 - "$data" "$damage" <<'DAMAGE' || { echo "FAIL: could not damage the table ($damage)"; exit 1; }
import os, struct, sys
folder, damage = sys.argv[1], sys.argv[2]
path = os.path.join(folder, "layout.dbf")
with open(path, "r+b") as f:
    head = f.read(32)
    header, record = struct.unpack("<HH", head[8:12])
    if damage == "middle":
        f.truncate(header + 2 * record + record // 2)
    elif damage == "count5000":
        f.seek(4)
        f.write(struct.pack("<I", 5000))
    elif damage == "header":
        f.truncate(header)
if damage == "nodbt":
    os.remove(os.path.join(folder, "layout.dbt"))
DAMAGE
  run_inside "$damage"
done
for f in e2e_damagedlayouts_box.png e2e_damagedlayouts_chooser.png; do
  [ -s "$out/$f" ] || { echo "FAIL: no screenshot $f"; exit 1; }
done
echo "PASS"

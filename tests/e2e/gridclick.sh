#!/usr/bin/env bash
# gridclick.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server, as a user would: "&Custom (any size, any qty)",
# the 10-forms format BI53 (a canvas of 306 x 158) in the chooser's list and
# "&New"; a card grid added from the canvas menu (it stands
# at y -200, its top on the canvas), the layout saved; then the grid clicked
# twice without moving the mouse (a selection and a plain click on its band)
# and saved again under the same name: the stored record (every OB and OT
# field) is the same as before the clicks. Screenshots left in the output
# folder: e2e_gridclick_added.png, e2e_gridclick_clicked.png.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

. "$(dirname "$0")/prepare.sh"
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import dbf" 2>/dev/null || { echo "SKIP: python3-dbf missing"; exit 77; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_gridclick
. "$(dirname "$0")/xwindows.sh"
. "$(dirname "$0")/sheets.sh"
# The OB and OT fields and the format of the layout "E2E Ten", one per line.
record() {
  /usr/bin/python3 - "$data/layout.dbf" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
for r in t:
    if dbf.is_deleted(r) or r.lode.strip() != "E2E Ten":
        continue
    print("FOID", r.foid)
    for n in range(1, 43):
        print("OB%d" % n, repr(r["ob%d" % n]))
        print("OT%d" % n, repr(r["ot%d" % n]))
t.close()
PY
}
save() {
  xdotool mousemove 66 69 click 1
  wait_window "Save this Bingo layout" >/dev/null || fail "no save dialog"
  keys_to "Save this Bingo layout" ctrl+a
  xdotool type --delay 50 "E2E Ten"; idle; xdotool key alt+s; idle
  # Saved before: the name's question is answered OK.
  if shown "Name already exists."; then keys_to "Name already exists." Return; fi
  gone "Save this Bingo layout" || fail "the save dialog stayed open"
}
start_main
keys_to "$main" alt+s c
wait_window "Select a bingo card" >/dev/null || fail "no chooser"
# The formats list has the focus, in the order of its descriptions:
# "Custom, 1 form ...", then "Custom, 10 forms of 4.25 x 2.2 a page".
keys_to "Select a bingo card" Home Down
keys_to "Select a bingo card" alt+n
gone "Select a bingo card" || fail "the chooser stayed open"
idle "new layout"; alive "new layout"
import -window root "$work/empty.png"
# The canvas: the grey edge band's bounding box below the tool bar.
convert "$work/empty.png" -crop 1280x900+0+100 +repage "$work/below.png"
read -r cw ch cx cy < <(bbox "$work/below.png" "rgb(242,242,242)" | tr 'x+' '  ')
cy=$((cy + 100))
[ "$cw" = 306 ] && [ "$ch" = 158 ] || fail "the canvas shows as $cw x $ch, not the 10-forms canvas of 306 x 158"
# "Add &bingo card" from the canvas menu.
xdotool mousemove $((cx + 150)) $((cy + 80)) click 3; idle; xdotool key b; idle "add a card grid"; alive "add a card grid"
import -window root "$out/e2e_gridclick_added.png"
save
before=$(record)
echo "$before" | grep -q "^FOID BI53" || fail "the layout was not saved on BI53: $(echo "$before" | head -2)"
echo "$before" | grep "^OB1 " | grep -qF -- "-200  277  332V" || fail "the new grid is not at y -200: $(echo "$before" | grep '^OB1 ')"
# A selection, then a plain click on the band: no drag.
xdotool mousemove $((cx + 120)) $((cy + 60)) click 1; idle; apart
xdotool click 1; idle "click"; alive "click"
import -window root "$out/e2e_gridclick_clicked.png"
save
after=$(record)
echo "$before" >"$out/e2e_gridclick_before.txt"
echo "$after" >"$out/e2e_gridclick_after.txt"
[ "$before" = "$after" ] || fail "the record changed: $(diff <(echo "$before") <(echo "$after") | head -6)"
exit_program
exit 0
INSIDE
run_inside
finish e2e_gridclick_added.png e2e_gridclick_clicked.png

#!/usr/bin/env bash
# boxdrop.sh <program> <cvd_mkdata> <data sources> <output folder> <filedrag>
# Picture files dragged from another program onto the box editor in "Edit
# Text", with the window system's own drag and drop: the helper <filedrag>
# (a small window of another program) offers each file's URL, xdotool
# presses on it, carries the pointer onto the box editor and lets go. The
# data folder holds one more set, "Farm" (the words, not Standard, text only
# boxes). Its first box opens in TEXT MODE; a picture is added in "Select
# and Move" (the context menu at the canvas's corner: it lies in front of the
# text field, which fills the box), then back in "Edit Text":
#   pear.png let go on the text field, away from the picture: nothing changes
#     (no URL typed into the text, the file not copied);
#   lion.png let go on the picture: it is copied into assets/ and named.
# The box reopened (the picture now behind the text field), "Edit Text"
# again: kite.png let go on the picture is taken as well. The set is saved:
# bsets holds kite.png and no "file://" text. Screenshots of each drag over
# its target and of the box after it are left in the output folder.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 filedrag=$5
need="convert"

[ -x "$filedrag" ] || { echo "FAIL: helper missing: $filedrag"; exit 1; }
. "$(dirname "$0")/prepare.sh"

# The sources with the set "Farm" added; the data folder made again.
cp -r "$sources" "$work/sources"
sed -e 's/^name = .*/name = Farm/' -e 's/^standard = yes/standard = no/' \
  "$work/sources/sets/02-words.txt" >"$work/sources/sets/04-farm.txt"
rm -rf "$data"
"$mkdata" "$work/sources" "$data" >"$work/mkdata.log" 2>&1 || { echo "FAIL: data tool"; cat "$work/mkdata.log"; exit 1; }
grep -aq "Farm" "$data/bsets.dbf" || { echo "FAIL: no set Farm"; exit 1; }
mkdir -p "$work/elsewhere"
for p in pear:red lion:green kite:blue; do
  convert -size 40x40 "xc:${p#*:}" "$work/elsewhere/${p%%:*}.png" || { echo "FAIL: convert"; exit 1; }
done

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_boxdrop
. "$(dirname "$0")/xwindows.sh"
filedrag=$5
helper=""
on_fail() { [ -n "$helper" ] && kill "$helper" 2>/dev/null; }

# The box editor's tool bar and canvas, as the program places them on this
# screen: the set editor stands where it opens, the box editor in its
# middle.
selectmode() { xdotool mousemove 502 348 click 1; idle "Select and Move"; }
textmode() { xdotool mousemove 527 348 click 1; idle "Edit Text"; }
box_at() { xdotool mousemove "$1" "$2" click 1; idle "the box at $1,$2"; }
picture="476 400"        # the middle of the picture added at the corner
textonly="530 470"       # the text field, away from the picture
# The screen's part around the box editor, into $out/$1.
boxshot() { idle "before $1"; import -window root -crop 420x300+400+280 "$out/$1"; }

# drag <file> <x> <y> <shot>: the helper offers the file; pressed, carried
# in steps across the set editor onto (x, y) of the screen, a screenshot
# there (into $out/<shot>), let go; its word ("dropped"/"refused") is kept.
drag() {
  local file=$1 x=$2 y=$3 shotname=$4 id
  env -u QT_QPA_PLATFORM "$filedrag" "$file" 1100 850 >"$work/drag.out" 2>>"$work/drag.err" &
  helper=$!
  id=$(wait_window "File drag") || fail "the drag helper showed no window"
  xdotool mousemove 1160 880 mousedown 1
  pause 0.3
  for step in "1100 850" "900 700" "700 560" "$((x + 60)) $((y + 50))" "$((x + 10)) $((y + 5))" "$x $y"; do
    xdotool mousemove $step
    pause 0.25
  done
  idle "the drag over $x,$y"
  import -window root -crop 420x300+400+280 "$out/$shotname"
  xdotool mouseup 1
  for _ in $(seq 1 100); do [ -s "$work/drag.out" ] && break; pause 0.1; done
  [ -s "$work/drag.out" ] || fail "the drag of $file did not end"
  # The program reads the dropped name from the helper after the drop.
  pause 1
  idle "the drop of $file"
  alive "the drop of $file"
  kill "$helper" 2>/dev/null; wait "$helper" 2>/dev/null; helper=""
}

start_main
manager="Select bingo set"
keys_to "$main" alt+u s
wait_window "$manager" >/dev/null || fail "no set manager"
keys_to "$manager" Home alt+s
gone "$manager" || fail "the set manager stayed open"
idle "the set editor"
# The first box, "apple": the box editor opens in TEXT MODE.
box_at 141 320
shot e2e_boxdrop_opened.png
# A picture added at the canvas's corner, in front of the text field.
selectmode
xdotool mousemove 451 374 click 3
idle "the context menu"
xdotool key i
idle "Add an image"
textmode
boxshot e2e_boxdrop_textmode.png
drag "$work/elsewhere/pear.png" $textonly e2e_boxdrop_overtext.png
boxshot e2e_boxdrop_aftertext.png
[ -e "$data/assets/pear.png" ] && fail "a drop on the text field copied the file"
drag "$work/elsewhere/lion.png" $picture e2e_boxdrop_overpicture.png
boxshot e2e_boxdrop_afterpicture.png
[ -e "$data/assets/lion.png" ] || fail "the picture let go on the picture was not taken"
# The box reopened: the picture behind the text field.
box_at 200 320
box_at 141 320
textmode
drag "$work/elsewhere/kite.png" $picture e2e_boxdrop_behind.png
boxshot e2e_boxdrop_afterbehind.png
[ -e "$data/assets/kite.png" ] || fail "the picture let go on the picture behind the text was not taken"
# The set saved from its tool bar.
xdotool mousemove 71 265 click 1
wait_window "Save set" >/dev/null || fail "no save question"
keys_to "Save set" Return
gone "Save set" || fail "the save question stayed open"
idle "the save"
# Exit: the set editor asks again about its changes; No (the set was saved
# above: a save that wrote nothing fails the checks below).
keys_to "$main" alt+s x
wait_window "Changes have been made." >/dev/null || fail "no close question"
keys_to "Changes have been made." alt+n
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; pause 0.05; done
kill -0 "$pid" 2>/dev/null && fail "Exit did not end the program"
wait "$pid" || fail "the program ended with an error code"
exit 0
INSIDE

run_inside "$filedrag"
cmp -s "$work/elsewhere/lion.png" "$data/assets/lion.png" || { echo "FAIL: assets/lion.png is not the dropped file"; exit 1; }
cmp -s "$work/elsewhere/kite.png" "$data/assets/kite.png" || { echo "FAIL: assets/kite.png is not the dropped file"; exit 1; }
grep -aq "kite.png" "$data/bsets.dbf" "$data/bsets.dbt" || { echo "FAIL: the saved set does not name kite.png"; exit 1; }
if grep -aq "file://" "$data/bsets.dbf" "$data/bsets.dbt"; then echo "FAIL: a URL was typed into the set"; exit 1; fi
grep -aq "kite" "$data/bsets.dbt" || { echo "FAIL: the box's text is not named after the picture"; exit 1; }
finish e2e_boxdrop_opened.png e2e_boxdrop_overtext.png e2e_boxdrop_overpicture.png e2e_boxdrop_afterpicture.png \
  e2e_boxdrop_behind.png e2e_boxdrop_afterbehind.png

#!/usr/bin/env bash
# layoutsetbusy.sh <program> <cvd_mkdata> <data sources> <output folder> <cvd_e2e_setlock>
# Under a virtual X server, as a user would: a new 1-on layout is given the
# set "Words (standard)" with the tool bar's set button and saved as WORDS1.
# Then another workstation (the small helper cvd_e2e_setlock) holds the
# records of "Words (standard)" locked for writing, as a save that has
# stopped does, for longer than the program's 10 s wait, and the user opens
# WORDS1 from "&1-on (fixed)" and the chooser's "&Open". The opening waits,
# then one box says that the set is being changed at another workstation and
# that the window has no set; the window's card grid stays empty (no words,
# and none of the numbers of "Numbers (default)", the set the window reads
# before the layout's own), and Print refuses in the box "Layout not
# printed", saying that the set was not read and nothing is printed, with no
# print dialog (never a set in use that holds no items).
# Once the other workstation lets go, Select Set (in SELECT MODE) takes the
# set and the grid shows words. bsets.dbf and bsets.dbt keep their bytes and
# RTERROR.LOG stays empty. Screenshots left in the output folder:
# e2e_layoutsetbusy_saved.png (WORDS1 as saved), e2e_layoutsetbusy_box.png,
# e2e_layoutsetbusy_window.png, e2e_layoutsetbusy_print.png,
# e2e_layoutsetbusy_after.png.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 setlock=$5

need="convert"
. "$(dirname "$0")/prepare.sh"
[ -x "$setlock" ] || { echo "FAIL: helper missing: $setlock"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_layoutsetbusy
setlock=$5
. "$(dirname "$0")/xwindows.sh"
holder=""
on_fail() { [ -n "$holder" ] && kill "$holder" 2>/dev/null; }
busy="Set in use at another workstation"
chooser="Select a bingo card"
manager="Select bingo set"
# Without a window manager the main window sits at the screen's top-left:
# its tool bar at y 70 (save 66, print 92, select 124, preview 199, set 224);
# the 1-on layout window's close box at (830, 101), its card grid from
# (301, 280) on the screen, in cells of about 86.6 pixels.
# The set of a layout window: the last entry of the set manager's list,
# "Words (standard)".
choose_words() {
  xdotool mousemove 224 70 click 1
  wait_window "$manager" >/dev/null || fail "no set manager"
  keys_to "$manager" End alt+s
  gone "$manager" || fail "the set manager stayed open"
  idle "set choice"; alive "set choice"
}
# The dark pixels inside the cells of the grid's first four rows (the header
# row and three rows of items, the free space left out) in the screenshot $1:
# none when the grid shows no header and no item.
cells_ink() {
  local r c x y n t=0
  for r in 0 1 2 3; do
    for c in 0 1 2 3 4; do
      [ $r = 3 ] && [ $c = 2 ] && continue
      x=$((301 + c * 866 / 10 + 8)); y=$((280 + r * 866 / 10 + 6))
      n=$(convert "$out/$1" -crop "70x72+$x+$y" +repage -colorspace gray -threshold 60% -negate \
        -format '%[fx:round(mean*w*h)]' info:) || fail "cannot measure $1"
      t=$((t + n))
    done
  done
  echo "$t"
}
close_layout() {
  xdotool mousemove 830 101 click 1
  wait_window "$chooser" >/dev/null || fail "the chooser did not come back"
  keys_to "$chooser" Escape
  gone "$chooser" || fail "the chooser stayed open"
}
start_main CUPS_SERVER=/nonexistent/cups.sock
# WORDS1: a new 1-on layout of the set "Words (standard)".
choose_layout 1 n
idle "new layout"; alive "new layout"
choose_words
save_layout "WORDS1"
idle "save"; alive "save"
grep -aq "WORDS1" layout.dbf || fail "WORDS1 not saved"
grep -aq "Words (standard)" layout.dbf || fail "the set of WORDS1 not saved"
xdotool mousemove 5 5; shot e2e_layoutsetbusy_saved.png
[ "$(cells_ink e2e_layoutsetbusy_saved.png)" -gt 0 ] || fail "the saved layout's grid shows no words"
close_layout
for f in bsets.dbf bsets.dbt; do cp "$f" "$work/$f.before"; done

# Another workstation holds "Words (standard)".
"$setlock" "$data" "Words (standard)" 120 "$work/held" 2>"$work/setlock.err" &
holder=$!
for _ in $(seq 1 100); do [ -f "$work/held" ] && break; pause 0.1; done
[ -f "$work/held" ] || fail "the helper did not lock the set: $(cat "$work/setlock.err")"

# WORDS1, the layout saved last, from the chooser's "&Open": the box comes
# after the 10 s wait.
choose_layout 1 o
wait_window "$busy" 40 >/dev/null || fail "no message that the set is being changed"
shot e2e_layoutsetbusy_box.png
keys_to "$busy" Return
gone "$busy" || fail "the message stayed open"
alive "the opening"
xdotool mousemove 5 5; shot e2e_layoutsetbusy_window.png
ink=$(cells_ink e2e_layoutsetbusy_window.png)
[ "$ink" = 0 ] || fail "the grid of a window with no set shows headers or items ($ink dark pixels in its cells)"
# Print refuses before its dialog opens: the set was not read, so nothing
# is printed (the box's words are on the screenshot).
xdotool mousemove 92 70 click 1
refusal="Layout not printed"
wait_window "$refusal" >/dev/null || fail "Print did not say that the window has no set"
shown "No boards for this set" && fail "Print told a set in use that holds no items"
shot e2e_layoutsetbusy_print.png
keys_to "$refusal" Return
gone "$refusal" || fail "the refusal stayed open"
shown "Print Bingo sheets" && fail "a print dialog after the refusal"
alive "print"

# The other workstation lets go; Select Set in SELECT MODE takes the set.
kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; holder=""
xdotool mousemove 124 70 click 1; idle "SELECT MODE"
choose_words
shown "$busy" && fail "the set was still refused after the other workstation let go"
xdotool mousemove 199 70 click 1; idle "PREVIEW MODE"
xdotool mousemove 5 5; shot e2e_layoutsetbusy_after.png
[ "$(cells_ink e2e_layoutsetbusy_after.png)" -gt 0 ] || fail "the grid shows no words after Select Set"
for f in bsets.dbf bsets.dbt; do
  cmp -s "$work/$f.before" "$f" || fail "$f changed"
done
# Closed without saving the new set (the close question's "&No"): the
# chooser comes back.
xdotool mousemove 830 101 click 1
wait_window "Changes to Bingo card" >/dev/null || fail "no close question after the set was changed"
keys_to "Changes to Bingo card" alt+n
gone "Changes to Bingo card" || fail "the close question stayed open"
wait_window "$chooser" >/dev/null || fail "the chooser did not come back"
keys_to "$chooser" Escape
gone "$chooser" || fail "the chooser stayed open"
exit_program
exit 0
INSIDE

run_inside "$setlock"
ls "$data" | grep -q '\.cvdunit' && { echo "FAIL: a journal was left"; exit 1; }
finish e2e_layoutsetbusy_saved.png e2e_layoutsetbusy_box.png e2e_layoutsetbusy_window.png \
  e2e_layoutsetbusy_print.png e2e_layoutsetbusy_after.png

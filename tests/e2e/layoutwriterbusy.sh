#!/usr/bin/env bash
# layoutwriterbusy.sh <program> <cvd_mkdata> <data sources> <output folder> <cvd_e2e_writerlock>
# Under a virtual X server, as a user would: a new 1-on layout is saved as
# MINE1. Then another workstation (the small helper cvd_e2e_writerlock)
# holds layout.dbf's writer lock, as a writer that has stopped does, for
# longer than the program's 10 s wait, and the user renames MINE1 to
# RENAMED1 in the chooser of "&1-on (fixed)", then deletes it. Each waits
# (the status bar says so), then one box says the layout was not renamed
# (deleted) and that nothing was written; no second box follows, though the
# chooser reads and closes the table again while the other workstation still
# holds it. The chooser still lists MINE1. Once the other workstation ends,
# and again after the chooser is closed, layout.dbf and layout.dbt keep
# their bytes, and reopening the chooser still lists MINE1. RTERROR.LOG holds
# exactly the two failures. Screenshots left in the output folder:
# e2e_layoutwriterbusy_wait.png (during the wait),
# e2e_layoutwriterbusy_rename.png and e2e_layoutwriterbusy_delete.png (the
# boxes), e2e_layoutwriterbusy_after.png (the chooser after the boxes),
# e2e_layoutwriterbusy_reopened.png (the chooser opened again after the
# other workstation ended).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 writerlock=$5

. "$(dirname "$0")/prepare.sh"
[ -x "$writerlock" ] || { echo "FAIL: helper missing: $writerlock"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_layoutwriterbusy
writerlock=$5
. "$(dirname "$0")/xwindows.sh"
holder=""
on_fail() { [ -n "$holder" ] && kill "$holder" 2>/dev/null; }
chooser="Select a bingo card"
renamebox="Layout not renamed"
deletebox="Layout not deleted"
# No window but the main window and the chooser is shown (no box of any
# kind): asked once.
only_chooser() {
  local id name
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    [ -z "$name" ] && continue
    [[ "$name" =~ ^$main$ ]] && continue
    [ "$name" = "$chooser" ] && continue
    fail "a window \"$name\" is open $1"
  done
}
start_main CUPS_SERVER=/nonexistent/cups.sock
# MINE1: a new 1-on layout, saved; its window closed (the chooser comes
# back and is closed).
choose_layout 1 n
idle "new layout"; alive "new layout"
save_layout "MINE1"
idle "save"; alive "save"
grep -aq "MINE1" layout.dbf || fail "MINE1 not saved"
xdotool mousemove 830 101 click 1
wait_window "$chooser" >/dev/null || fail "the chooser did not come back"
keys_to "$chooser" Escape
gone "$chooser" || fail "the chooser stayed open"
for f in layout.dbf layout.dbt; do cp "$f" "$work/$f.before"; done

# Another workstation writes layout.dbf and has stopped.
"$writerlock" "$data/layout.dbf" 120 "$work/held" 2>"$work/writerlock.err" &
holder=$!
for _ in $(seq 1 100); do [ -f "$work/held" ] && break; pause 0.1; done
[ -f "$work/held" ] || fail "the helper did not take the writer lock: $(cat "$work/writerlock.err")"

# The chooser of the 1-on family preselects MINE1, the layout saved last:
# "&Rename" to RENAMED1. The box comes after the 10 s wait.
keys_to "$main" alt+s 1
wait_window "$chooser" >/dev/null || fail "no chooser"
keys_to "$chooser" alt+r
wait_window "Rename selected layout" >/dev/null || fail "no rename dialog"
keys_to "Rename selected layout" ctrl+a
xdotool type --delay 50 "RENAMED1"; idle "typing"
xdotool key alt+o
pause 3
import -window root "$out/e2e_layoutwriterbusy_wait.png"
wait_window "$renamebox" 40 >/dev/null || fail "no box saying the layout was not renamed"
shot e2e_layoutwriterbusy_rename.png
keys_to "$renamebox" Return
gone "$renamebox" || fail "the box stayed open"
# No second wait and no second box: the chooser's lists read the table
# again meanwhile.
pause 12
idle "after the rename"; alive "after the rename"
only_chooser "after the rename's box"
grep -aq "RENAMED1" layout.dbf && fail "RENAMED1 was written"

# "&Delete", confirmed: the same, one box.
keys_to "$chooser" alt+d
wait_window "Delete selected item." >/dev/null || fail "no delete question"
keys_to "Delete selected item." Return
wait_window "$deletebox" 40 >/dev/null || fail "no box saying the layout was not deleted"
shot e2e_layoutwriterbusy_delete.png
keys_to "$deletebox" Return
gone "$deletebox" || fail "the box stayed open"
pause 12
idle "after the deletion"; alive "after the deletion"
only_chooser "after the deletion's box"
xdotool mousemove 5 5; shot e2e_layoutwriterbusy_after.png

# The other workstation ends: nothing of either change is written then, nor
# when the chooser is closed.
kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; holder=""
pause 2
for f in layout.dbf layout.dbt; do
  cmp -s "$work/$f.before" "$f" || fail "$f changed once the other workstation ended"
done
keys_to "$chooser" Escape
gone "$chooser" || fail "the chooser stayed open"
idle "closing the chooser"; alive "closing the chooser"
for f in layout.dbf layout.dbt; do
  cmp -s "$work/$f.before" "$f" || fail "$f changed when the chooser was closed"
done
# Opened again: MINE1 is still there, preselected.
keys_to "$main" alt+s 1
wait_window "$chooser" >/dev/null || fail "no chooser"
xdotool mousemove 5 5; shot e2e_layoutwriterbusy_reopened.png
keys_to "$chooser" Escape
gone "$chooser" || fail "the chooser stayed open"
for f in layout.dbf layout.dbt; do
  cmp -s "$work/$f.before" "$f" || fail "$f changed"
done
exit_program
# The two failures, each logged once.
n=$(grep -c "^DESCRIPTION : layout.dbf is being changed at another workstation" RTERROR.LOG 2>/dev/null)
[ "$n" = 2 ] || fail "RTERROR.LOG holds $n entries of the failures, not 2"
mv RTERROR.LOG "$work/RTERROR.LOG.kept"
exit 0
INSIDE

run_inside "$writerlock"
ls "$data" | grep -q '\.cvdunit' && { echo "FAIL: a journal was left"; exit 1; }
finish e2e_layoutwriterbusy_wait.png e2e_layoutwriterbusy_rename.png e2e_layoutwriterbusy_delete.png \
  e2e_layoutwriterbusy_after.png e2e_layoutwriterbusy_reopened.png

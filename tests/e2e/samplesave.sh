#!/usr/bin/env bash
# samplesave.sh <program> <cvd_mkdata> <data sources> <output folder> <cvd_e2e_layoutmark>
# Under a virtual X server, as a user would: the delivered "SAMPLE Bingo
# Night" opened from "&1-on"; Save offers an empty name, and its own name
# typed is refused by the save dialog ("Name already exists as a SAMPLE.").
# Saved as "Club Night" instead, the window closed. A new 1-on layout is
# then saved as "Club Night": the dialog asks whether to overwrite it, and
# while the user reads the question another workstation (the small helper
# cvd_e2e_layoutmark) makes "Club Night" a SAMPLE. OK: the save itself
# refuses ("Layout not saved", "SAMPLE layout can not be overwritten."),
# layout.dbf and layout.dbt keep the bytes the other workstation left, and
# the window keeps its changes (closing it asks to save them). Screenshots
# left in the output folder: e2e_samplesave_dialog.png (the dialog's
# refusal), e2e_samplesave_question.png (the question),
# e2e_samplesave_refused.png (the save's refusal).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 layoutmark=$5

. "$(dirname "$0")/prepare.sh"
[ -x "$layoutmark" ] || { echo "FAIL: helper missing: $layoutmark"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_samplesave
layoutmark=$5
. "$(dirname "$0")/xwindows.sh"
chooser="Select a bingo card"
savedlg="Save this Bingo layout"
start_main CUPS_SERVER=/nonexistent/cups.sock

# The sample of the 1-on family; its own name typed in the save dialog.
choose_layout 1 o
idle "open the sample"; alive "open the sample"
xdotool mousemove 66 70 click 1
wait_window "$savedlg" >/dev/null || fail "no save dialog"
keys_to "$savedlg" ctrl+a
xdotool type --delay 50 "sample bingo night"; idle "typing"; xdotool key alt+s
wait_window "Name already exists as a SAMPLE." >/dev/null || fail "the dialog took the SAMPLE's name"
shot e2e_samplesave_dialog.png
keys_to "Name already exists as a SAMPLE." Return
gone "Name already exists as a SAMPLE." || fail "the refusal stayed open"
shown "$savedlg" || fail "the save dialog closed after the refusal"
keys_to "$savedlg" Escape
gone "$savedlg" || fail "the save dialog stayed open"
# Saved under a new name; the window closed, the chooser closed.
save_layout "Club Night"
idle "save"; alive "save"
grep -aq "Club Night" layout.dbf || fail "Club Night not saved"
xdotool mousemove 830 101 click 1
wait_window "$chooser" >/dev/null || fail "the chooser did not come back"
keys_to "$chooser" Escape
gone "$chooser" || fail "the chooser stayed open"

# A new 1-on layout saved as "Club Night": the question to overwrite it.
choose_layout 1 n
idle "new layout"; alive "new layout"
xdotool mousemove 66 70 click 1
wait_window "$savedlg" >/dev/null || fail "no save dialog"
keys_to "$savedlg" ctrl+a
xdotool type --delay 50 "Club Night"; idle "typing"; xdotool key alt+s
wait_window "Name already exists." >/dev/null || fail "no question to overwrite Club Night"
shot e2e_samplesave_question.png
# Meanwhile another workstation makes "Club Night" a SAMPLE.
"$layoutmark" "$data/layout.dbf" BI10 "Club Night" -1 2>"$work/layoutmark.err" ||
  fail "the helper did not mark Club Night: $(cat "$work/layoutmark.err")"
for f in layout.dbf layout.dbt; do cp "$f" "$work/$f.marked"; done
keys_to "Name already exists." Return
wait_window "Layout not saved" >/dev/null || fail "the save did not refuse the SAMPLE"
shot e2e_samplesave_refused.png
keys_to "Layout not saved" Return
gone "Layout not saved" || fail "the refusal stayed open"
idle "after the refusal"; alive "after the refusal"
for f in layout.dbf layout.dbt; do
  cmp -s "$work/$f.marked" "$f" || fail "$f was written after the refusal"
done
# The window keeps its changes: closing it asks to save them (No).
xdotool mousemove 830 101 click 1
wait_window "Changes to Bingo card" >/dev/null || fail "closing asked nothing: the changes were lost"
keys_to "Changes to Bingo card" alt+n
gone "Changes to Bingo card" || fail "the close question stayed open"
wait_window "$chooser" >/dev/null || fail "the chooser did not come back"
keys_to "$chooser" Escape
gone "$chooser" || fail "the chooser stayed open"
for f in layout.dbf layout.dbt; do
  cmp -s "$work/$f.marked" "$f" || fail "$f changed"
done
exit_program
exit 0
INSIDE

run_inside "$layoutmark"
ls "$data" | grep -q '\.cvdunit' && { echo "FAIL: a journal was left"; exit 1; }
finish e2e_samplesave_dialog.png e2e_samplesave_question.png e2e_samplesave_refused.png

#!/usr/bin/env bash
# setgone.sh <program> <cvd_mkdata> <data sources> <output folder>
# Two runs of the program on one data folder under one virtual X server, as
# two workstations sharing it; the data folder holds two more sets, "Farm"
# (the words, not Standard) and "Zoo" (the numbers, not Standard). The first
# opens the set editor on "Farm" through "Bingo &Set Manager". The second
# then renames "Farm" to "Barn" in its set manager, and "Zoo" to "Farm": the
# name is taken by another set. The first's Save (its tool bar, "Save set"
# answered OK) finds another set under the name and asks "Set changed
# elsewhere" whether to write over it; No writes nothing: bsets.dbf and
# bsets.dbt keep the bytes the renames left, and the set now named "Farm"
# keeps the numbers of "Zoo". The set editor stays open (seen on the screen
# once the second run has ended).
# Screenshots left in the output folder:
# e2e_setgone_editor.png (the first's set editor on "Farm"),
# e2e_setgone_renamed.png (the second's set manager after the renames),
# e2e_setgone_told.png (the first's question), e2e_setgone_after.png.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4
need="convert"

. "$(dirname "$0")/prepare.sh"

# The sources with the sets "Farm" and "Zoo" added; the data folder made again.
cp -r "$sources" "$work/sources"
sed -e 's/^name = .*/name = Farm/' -e 's/^standard = yes/standard = no/' \
  "$work/sources/sets/02-words.txt" >"$work/sources/sets/04-farm.txt"
sed -e 's/^name = .*/name = Zoo/' -e 's/^standard = yes/standard = no/' \
  "$work/sources/sets/01-numbers.txt" >"$work/sources/sets/05-zoo.txt"
rm -rf "$data"
"$mkdata" "$work/sources" "$data" >"$work/mkdata.log" 2>&1 || { echo "FAIL: data tool"; cat "$work/mkdata.log"; exit 1; }

# The column records of the set named $1 in bsets.dbf, and the texts of
# its column B records (items 1 and 2), read from the files with the
# table's own field descriptors: "<records> <text 1>|<text 2>".
cat >"$work/set.py" <<'PY'
import struct, sys
folder, wanted = sys.argv[1], sys.argv[2]
with open(folder + "/bsets.dbf", "rb") as f:
    data = f.read()
with open(folder + "/bsets.dbt", "rb") as f:
    memo = f.read()
count, = struct.unpack("<I", data[4:8])
hlen, rlen = struct.unpack("<HH", data[8:12])
fields, at, pos = {}, 32, 1
while data[at] != 0x0D:
    name = data[at:at + 11].split(b"\0")[0].decode()
    fields[name] = (pos, data[at + 16])
    pos += data[at + 16]
    at += 32
def field(rec, name):
    p, n = fields[name]
    return rec[p:p + n]
def text(rec, name):
    block = field(rec, name).strip()
    if not block or int(block) == 0:
        return ""
    start = int(block) * 512
    end = memo.find(b"\x1a", start)
    return memo[start:end].decode("cp1252")
records, items = 0, ""
for i in range(count):
    rec = data[hlen + i * rlen:hlen + (i + 1) * rlen]
    if rec[:1] == b"*" or field(rec, "SETN").decode("cp1252").strip() != wanted:
        continue
    records += 1
    if field(rec, "SETC").strip() == b"1":
        items = text(rec, "TT1") + "|" + text(rec, "TT2")
print(records, items)
PY
set_of() { /usr/bin/python3 "$work/set.py" "$data" "$1"; }
[ "$(set_of Farm)" = "5 apple|bread" ] || { echo "FAIL: no set Farm: $(set_of Farm)"; exit 1; }
[ "$(set_of Zoo)" = "5 1|2" ] || { echo "FAIL: no set Zoo: $(set_of Zoo)"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_setgone
. "$(dirname "$0")/xwindows.sh"
first="" second=""
on_fail() { for p in $first $second; do kill -9 "$p" 2>/dev/null; done; }
manager="Select bingo set"
typed() { xdotool type --delay 30 "$1"; idle "typing"; }
# "E&xit" from the menu of the main window $1 (an id) of the run $pid: it
# must end by itself, with code 0, within ~10 s.
exit_run() {
  keys_to_id "$1" alt+s x
  for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; pause 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "Exit did not end the program"
  wait "$pid"; local rc=$?
  [ $rc -eq 0 ] || fail "the program ended with code $rc"
}
# Renames the set selected in the set manager (its keys $1) to $2.
rename_to() {
  keys_to "$manager" $1 alt+r
  wait_window "Rename a set" >/dev/null || fail "no rename dialog"
  typed "$2"
  keys_to "Rename a set" alt+o
  gone "Rename a set" || fail "the rename dialog stayed open"
}

# The first workstation: the set editor on "Farm", the first set listed.
start_main
first=$pid main1=$MAIN
keys_to_id "$main1" alt+u s
wait_window "$manager" >/dev/null || fail "no set manager at the first workstation"
keys_to "$manager" Home alt+s
gone "$manager" || fail "the set manager stayed open"
idle "the set editor's opening"
workarea_empty && fail "the set editor did not open"
shot e2e_setgone_editor.png

# The second workstation: "Farm" renamed to "Barn", then "Zoo", the last set
# listed, renamed to "Farm".
start
second=$pid
main2=$(main_of "$second") || fail "no main window of the second run"
idle "the second start"
keys_to_id "$main2" alt+u s
wait_window "$manager" >/dev/null || fail "no set manager at the second workstation"
rename_to Home Barn
rename_to End Farm
shown "Set not renamed" && fail "a rename was refused"
shot e2e_setgone_renamed.png
keys_to "$manager" alt+c
gone "$manager" || fail "Cancel and Return did not close the set manager"
alive "the renames"
cp "$data/bsets.dbf" "$work/bsets.dbf.before"
cp "$data/bsets.dbt" "$work/bsets.dbt.before"

# The first workstation's Save, from its set editor's tool bar (the set
# editor, a window inside the main window, stands where it opens: its Save
# at 71, 265 of the screen).
pid=$first
xdotool windowraise "$main1"
idle "raising the first workstation"
xdotool mousemove 71 265 click 1
wait_window "Save set" >/dev/null || fail "no save question"
keys_to "Save set" Return
gone "Save set" || fail "the save question stayed open"
wait_window "Set changed elsewhere" >/dev/null || fail "the Save did not ask about the set under the name"
shown "Set not saved" && fail "the Save refused instead of asking"
shot e2e_setgone_told.png
keys_to "Set changed elsewhere" alt+n
gone "Set changed elsewhere" || fail "the question stayed open"
cmp -s "$work/bsets.dbf.before" "$data/bsets.dbf" || fail "the Save wrote to bsets.dbf"
cmp -s "$work/bsets.dbt.before" "$data/bsets.dbt" || fail "the Save wrote to bsets.dbt"
alive "the Save"
# The second workstation ends; the first's set editor is still open (its
# main window's work area is seen alone on the screen).
pid=$second
exit_run "$main2"
second="" pid=$first
workarea_empty && fail "the set editor did not stay open"
shot e2e_setgone_after.png
exit_run "$main1"
first=""
exit 0
INSIDE

run_inside
[ "$(set_of Barn)" = "5 apple|bread" ] || { echo "FAIL: the renamed set: $(set_of Barn)"; exit 1; }
[ "$(set_of Farm)" = "5 1|2" ] || { echo "FAIL: the set that took the name: $(set_of Farm)"; exit 1; }
[ "$(set_of Zoo)" = "0 " ] || { echo "FAIL: Zoo is still there: $(set_of Zoo)"; exit 1; }
ls -a "$data" | grep -q '\.cvdunit' && { echo "FAIL: a journal was left"; exit 1; }
finish e2e_setgone_editor.png e2e_setgone_renamed.png e2e_setgone_told.png e2e_setgone_after.png

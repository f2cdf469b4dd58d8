#!/usr/bin/env bash
# unitkill.sh <program> <cvd_mkdata> <data sources> <output folder> <cvd_e2e_unitkill>
# Under a virtual X server, as a user would: a new 1-on layout is given the
# set "Words (standard)" and saved as WORDS1, closed, and opened again from
# "&1-on (fixed)" and the chooser's "&Open". Then another workstation (the
# small helper cvd_e2e_unitkill) renames "Numbers (default)", the set of the
# five SAMPLE layouts (made a set that is not Standard in this data folder),
# to "Numbers (renamed)" and stops part-way: the set's
# five records in bsets.dbf and two of the layouts in layout.dbf carry the
# new name, its journal lies beside bsets.dbf and a pointer to it beside
# layout.dbf, and it holds both tables. The user saves WORDS1 under the new
# name WORDS2: the save waits for layout.dbf, saying so in the status bar,
# and does not write while the rename lives. The other workstation then
# dies (SIGKILL); the save goes on: the rename is rolled back and WORDS2
# written, with no box. The chooser opened again offers WORDS2.
# Afterwards, read with python3-dbf: WORDS2 is in layout.dbf whole (its
# name, format BI10, set "Words (standard)", objects and texts those of
# WORDS1), every layout and bsets.dbf name "Numbers (default)" again (bsets.dbf
# and bsets.dbt keep the bytes they had before the rename), no set
# "Numbers (renamed)", no journal or pointer left, RTERROR.LOG empty.
# Screenshots left in the output folder: e2e_unitkill_waiting.png (the save
# waiting), e2e_unitkill_saved.png (the save done), e2e_unitkill_chooser.png
# (the chooser offering WORDS2).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 unitkill=$5

need="convert"
. "$(dirname "$0")/prepare.sh"
[ -x "$unitkill" ] || { echo "FAIL: helper missing: $unitkill"; exit 1; }
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import dbf" 2>/dev/null || { echo "SKIP: python3-dbf missing"; exit 77; }
# The sources with "Numbers (default)" made a set that is not Standard (the
# rename of a Standard set is refused by the rename itself); the data folder
# made again.
cp -r "$sources" "$work/sources"
sed -i 's/^standard = yes/standard = no/' "$work/sources/sets/01-numbers.txt"
rm -rf "$data"
"$mkdata" "$work/sources" "$data" >"$work/mkdata.log" 2>&1 || { echo "FAIL: data tool"; cat "$work/mkdata.log"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_unitkill
unitkill=$5
. "$(dirname "$0")/xwindows.sh"
holder=""
# A fault seen after the rename began: kept, and the run goes on to show
# what became of the data; the script fails at its end (or at a failure,
# which shows the faults kept).
fault() { echo "$*" >>"$work/faults"; }
on_fail() {
  [ -n "$holder" ] && kill -9 "$holder" 2>/dev/null
  [ -s "$work/faults" ] && sed 's/^/  and before: /' "$work/faults"
}
chooser="Select a bingo card"
manager="Select bingo set"
# Without a window manager the main window sits at the screen's top-left:
# its tool bar at y 70 (save 66, set 224), the 1-on layout window's close
# box at (830, 101).
close_layout() {
  xdotool mousemove 830 101 click 1
  wait_window "$chooser" >/dev/null || fail "the chooser did not come back"
}
# How often a text stands in a file's bytes.
count() { grep -ao -- "$1" "$2" | wc -l; }
# The dark pixels of the left of the status bar (where a wait is told) in
# the screenshot $1: none when it says nothing.
status_ink() {
  convert "$out/$1" -crop 400x18+40+780 +repage -colorspace gray -threshold 60% -negate \
    -format '%[fx:round(mean*w*h)]' info: || fail "cannot measure $1"
}
# The names of the visible windows other than the main window, one a line
# (a box the program shows; the layout window lies inside the main window).
boxes() {
  local id name
  for id in $(xdotool search --onlyvisible --name '.+' 2>/dev/null); do
    name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    [[ $name =~ ^$main$ ]] || echo "$name"
  done
}

start_main CUPS_SERVER=/nonexistent/cups.sock
# WORDS1: a new 1-on layout of the set "Words (standard)", the last entry
# of the set manager's list.
choose_layout 1 n
idle "new layout"; alive "new layout"
xdotool mousemove 224 70 click 1
wait_window "$manager" >/dev/null || fail "no set manager"
keys_to "$manager" End alt+s
gone "$manager" || fail "the set manager stayed open"
idle "set choice"; alive "set choice"
save_layout "WORDS1"
idle "save"; alive "save"
[ "$(count WORDS1 layout.dbf)" = 1 ] || fail "WORDS1 not saved"
close_layout
keys_to "$chooser" Escape
gone "$chooser" || fail "the chooser stayed open"
# WORDS1, saved last, opened from the chooser's "&Open".
choose_layout 1 o
idle "opening WORDS1"; alive "opening WORDS1"
for f in bsets.dbf bsets.dbt; do cp "$f" "$work/$f.before"; done

# Another workstation renames "Numbers (default)" and stops after the set's
# five records and two of its five layouts are written.
"$unitkill" "$data" "Numbers (default)" "Numbers (renamed)" putrecord:record-written 7 \
  "$work/held" "$work/release" 60 2>"$work/unitkill.err" &
holder=$!
for p in 0 $(looks 15); do pause "$p"; [ -f "$work/held" ] && break; done
[ -f "$work/held" ] || fail "the helper did not stop in the rename: $(cat "$work/unitkill.err")"
[ "$(count "Numbers (renamed)" bsets.dbf)" = 5 ] && [ "$(count "Numbers (renamed)" layout.dbf)" = 2 ] \
  || fail "the rename did not stand part-way done"
ls | grep -q '\.cvdunit$' && ls | grep -q '\.cvdunitref$' || fail "the rename keeps no journal"

# WORDS1 saved as WORDS2 while the rename lives (the tool bar's save, the
# pointer then taken off the tool bar, whose tips would show in the status
# bar): the save waits, saying so in the status bar, which the program drew
# before its thread began to wait, and writes nothing.
xdotool mousemove 66 70 click 1
wait_window "Save this Bingo layout" >/dev/null || fail "no save dialog"
xdotool mousemove 5 5
keys_to "Save this Bingo layout" ctrl+a
xdotool type --delay 50 "WORDS2"; idle "typing"; xdotool key alt+s
gone "Save this Bingo layout" || fail "the save dialog stayed open"
waited=""
for p in 0 $(looks 8); do
  pause "$p"
  import -window root "$out/e2e_unitkill_waiting.png"
  if [ "$(status_ink e2e_unitkill_waiting.png)" -gt 0 ]; then waited=yes; break; fi
done
if [ -n "$waited" ]; then
  kill -0 "$holder" 2>/dev/null || fault "the helper was gone when the wait was told"
  [ "$(count WORDS2 layout.dbf)" = 0 ] || fault "the save wrote while the rename lived"
else
  fault "the save did not wait for the rename (the status bar told no wait)"
fi
alive "the save"

# The other workstation dies; the save goes on.
touch "$work/release"
wait "$holder" 2>/dev/null; rc=$?; holder=""
[ $rc = 137 ] || fault "the helper ended with code $rc, not killed: $(cat "$work/unitkill.err")"
for p in 0 $(looks 10); do pause "$p"; [ "$(count WORDS2 layout.dbf)" = 0 ] || break; done
idle "the save after the rename died"; alive "the save after the rename died"
box=$(boxes | head -1)
if [ -n "$box" ]; then
  shot e2e_unitkill_box.png
  fault "the save showed a box: $(boxes | paste -sd '|')"
  keys_to "$box" Return
fi
xdotool mousemove 5 5; shot e2e_unitkill_saved.png
[ "$(status_ink e2e_unitkill_saved.png)" = 0 ] || fault "the status bar still tells a wait after the save"
[ "$(count WORDS2 layout.dbf)" = 1 ] || fault "WORDS2 is not in layout.dbf after the save"

# The chooser, opened again (an opening of layout.dbf), offers WORDS2.
close_layout
shot e2e_unitkill_chooser.png
keys_to "$chooser" Escape
gone "$chooser" || fail "the chooser stayed open"
exit_program
exit 0
INSIDE

rm -f "$work/faults"
run_inside "$unitkill"

# The tables as the program left them, read with python3-dbf.
/usr/bin/python3 - "$data" >>"$work/faults" <<'PY'
import sys, dbf
folder = sys.argv[1]
def rows(name):
    t = dbf.Table(folder + "/" + name); t.open(dbf.READ_ONLY)
    out = [r for r in t if not dbf.is_deleted(r)]
    return t, out
t, layouts = rows("layout.dbf")
by = {}
for r in layouts:
    by.setdefault(r.lode.strip(), []).append(r)
if len(by.get("WORDS2", [])) != 1:
    print("layout.dbf holds %d records of WORDS2" % len(by.get("WORDS2", [])))
elif len(by.get("WORDS1", [])) != 1:
    print("layout.dbf holds %d records of WORDS1" % len(by.get("WORDS1", [])))
else:
    new, old = by["WORDS2"][0], by["WORDS1"][0]
    if new.foid != "BI10" or new.xtra.strip() != "Words (standard)":
        print("WORDS2 has format %r and set %r" % (new.foid, new.xtra.strip()))
    for f in ["ob%d" % n for n in range(1, 43)] + ["ot%d" % n for n in range(1, 43)] + ["xsiz", "ysiz", "msiz"]:
        if new[f] != old[f]:
            print("WORDS2's %s differs from WORDS1's: %r, %r" % (f, new[f], old[f]))
for r in layouts:
    x = r.xtra.strip()
    if r.lode.startswith("SAMPLE") and x != "Numbers (default)":
        print("the layout %r names the set %r" % (r.lode.strip(), x))
if len(layouts) != 7:
    print("layout.dbf holds %d layouts, not 7" % len(layouts))
t.close()
t, sets = rows("bsets.dbf")
names = [r.setn.strip() for r in sets]
if names.count("Numbers (default)") != 5 or "Numbers (renamed)" in names:
    print("bsets.dbf holds %d records of \"Numbers (default)\" and %d of \"Numbers (renamed)\""
          % (names.count("Numbers (default)"), names.count("Numbers (renamed)")))
t.close()
PY
[ $? = 0 ] || echo "the tables could not be read back" >>"$work/faults"
for f in bsets.dbf bsets.dbt; do
  cmp -s "$work/$f.before" "$data/$f" || echo "$f is not back as it was before the rename" >>"$work/faults"
done
left=$(ls -a "$data" | grep '\.cvdunit')
[ -z "$left" ] || echo "journals left: $left" >>"$work/faults"
if [ -s "$work/faults" ]; then
  echo "FAIL: the layout saved while a rename died, or the rename, did not come out whole:"
  sed 's/^/  /' "$work/faults"
  exit 1
fi
finish e2e_unitkill_waiting.png e2e_unitkill_saved.png e2e_unitkill_chooser.png

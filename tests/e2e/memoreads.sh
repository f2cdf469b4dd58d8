#!/usr/bin/env bash
# memoreads.sh <program> <cvd_mkdata> <data sources> <output folder> <libcvd_e2e_readfault.so>
# Under a virtual X server, the share of the data folder drops for a while:
# the fault shim (readfault.cpp, loaded with LD_PRELOAD) makes every read of
# bsets.dbt fail with EIO while the file $work/drop exists. With the drop
# on, the user opens the set editor on "Numbers (default)" through "Bingo
# &Set Manager": the table engine's error box says that whether bsets.dbt
# holds the set's texts as stored cannot be told, and is answered with its
# default (Return: Yes, go on); a box "Set not read" follows, and no set
# editor stays open. The same through "Bingo C&aller": no caller opens.
# Nothing is written: bsets.dbf, bsets.dbt and bcalled.dbf keep their
# bytes, and RTERROR.LOG holds the two engine errors, naming bsets.dbt and
# the cause. With the drop off, the set editor opens on the set with its
# texts, and Save with no edit leaves the set's texts as they were. The
# boxes are found by their captions; their words are on the screenshots
# left in the output folder: e2e_memoreads_engine.png and
# e2e_memoreads_editor.png (the engine's box and the set editor's box),
# e2e_memoreads_callerengine.png and e2e_memoreads_caller.png (the same for
# the caller), e2e_memoreads_back.png (the set editor open once the share is
# back), e2e_memoreads_saved.png (after its Save).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 shim=$5
need="convert"

. "$(dirname "$0")/prepare.sh"
[ -f "$shim" ] || { echo "FAIL: fault shim missing: $shim"; exit 1; }
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import dbf" 2>/dev/null || { echo "SKIP: python3-dbf missing"; exit 77; }

# The texts of every record of bsets.dbf (its memo fields), one line each,
# read by an independent reader.
cat >"$work/texts.py" <<'PY'
import dbf, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
memos = [f for f in t.field_names if t.field_info(f).field_type == dbf.FieldType.MEMO]
for r in t:
    print(repr([r[f] for f in memos]))
t.close()
PY
# "Numbers (default)" made a user's own set (SETX blank: not Standard), so
# that its editor saves it.
cat >"$work/userset.py" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as f:
    data = bytearray(f.read())
    count, = struct.unpack("<I", data[4:8])
    hlen, rlen = struct.unpack("<HH", data[8:12])
    offsets, at, pos = {}, 32, 1
    while data[at] != 0x0D:
        offsets[data[at:at + 11].split(b"\0")[0].decode()] = pos
        pos += data[at + 16]
        at += 32
    marked = 0
    for i in range(count):
        rec = hlen + i * rlen
        if data[rec + offsets["SETN"]:].startswith(b"Numbers (default) "):
            data[rec + offsets["SETX"]] = ord(" ")
            marked += 1
    f.seek(0)
    f.write(data)
print(marked)
PY
[ "$(/usr/bin/python3 "$work/userset.py" "$data/bsets.dbf")" = 5 ] || { echo "FAIL: Numbers (default) not found"; exit 1; }
/usr/bin/python3 "$work/texts.py" "$data/bsets.dbf" >"$work/texts.before" || { echo "FAIL: bsets.dbf not read"; exit 1; }
for f in bsets.dbf bsets.dbt bcalled.dbf; do
  cp "$data/$f" "$work/$f.before" || { echo "FAIL: no $f in the data folder"; exit 1; }
done

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_memoreads
. "$(dirname "$0")/xwindows.sh"
shim=$5
manager="Select bingo set"
engine="ERROR"
notread="Set not read"
on_fail() { xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do echo "  window: $(xdotool getwindowname "$w")"; done; }
# The files of the set and of the caller's session keep their bytes.
unchanged() {
  local f
  for f in bsets.dbf bsets.dbt bcalled.dbf; do
    cmp -s "$work/$f.before" "$data/$f" || fail "$f changed: $1"
  done
}
# The set manager, opened by the keys given, takes the set it offers,
# "Numbers (default)" (the logged errors and the texts saved at the end
# name it).
pick_set() {
  keys_to "$main" "$@"
  wait_window "$manager" >/dev/null || fail "no set manager"
  keys_to "$manager" alt+s
  gone "$manager" || fail "the set manager stayed open"
}
# The engine's error box, answered with its default (Return), then the box
# "Set not read", answered: no window ($1) is open in the main window
# beside the second box, nor after it; nothing was written.
refused() {
  wait_window "$engine" >/dev/null || fail "no error box of the table engine ($1)"
  shot "$2"
  # Nothing stands behind the engine's box: the set is read before a window shows.
  workarea_empty || fail "the $1 stands open behind the error box of the table engine"
  keys_to "$engine" Return
  wait_window "$notread" >/dev/null || fail "no box \"$notread\" ($1)"
  shown "$engine" && fail "a second error box of the table engine ($1)"
  shot "$3"
  workarea_empty || fail "the $1 is open beside \"$notread\""
  keys_to "$notread" Return
  gone "$notread" || fail "\"$notread\" stayed open ($1)"
  idle "the $1"
  workarea_empty || fail "the $1 opened after \"$notread\""
  alive "$1"
  unchanged "$1"
}

start_main LD_PRELOAD="$shim" CVD_READFAULT_FILES=bsets.dbt CVD_READFAULT_WHILE="$work/drop"
workarea_empty || fail "the work area is not empty at the start"
# The share drops.
: >"$work/drop"
pick_set alt+s Right s
refused "set editor" e2e_memoreads_engine.png e2e_memoreads_editor.png
# The caller: with no layout window open the set manager asks for the set.
pick_set alt+s Right Right Return
refused "caller" e2e_memoreads_callerengine.png e2e_memoreads_caller.png

# The share is back: the set editor opens on the set, with its texts.
rm "$work/drop"
pick_set alt+s Right s
idle "the set editor's opening"
shown "$engine" && fail "an error box with the share back"
shown "$notread" && fail "\"$notread\" with the share back"
workarea_empty && fail "the set editor did not open once the share was back"
shot e2e_memoreads_back.png
unchanged "the set editor's opening"
# Save, with no edit, from the set editor's tool bar (its first button, at
# 71, 265 of the screen).
xdotool mousemove 71 265 click 1
wait_window "Save set" >/dev/null || fail "no question before the save"
keys_to "Save set" Return
gone "Save set" || fail "the save question stayed open"
idle "the save"
shown "$engine" && fail "an error box at the save"
shot e2e_memoreads_saved.png
alive "the save"
exit_program
exit 0
INSIDE

run_inside "$shim"
# The save wrote the texts it read: they are the ones stored, bsets.dbt
# keeps its bytes, and so does bsets.dbf but for its date of last update
# (bytes 2 to 4 of its header).
/usr/bin/python3 "$work/texts.py" "$data/bsets.dbf" >"$work/texts.after" || { echo "FAIL: bsets.dbf not read after the save"; exit 1; }
if ! cmp -s "$work/texts.before" "$work/texts.after"; then
  echo "FAIL: the save changed the set's texts"
  diff "$work/texts.before" "$work/texts.after" | head -10
  exit 1
fi
cmp -s "$work/bsets.dbt.before" "$data/bsets.dbt" || { echo "FAIL: the save changed bsets.dbt"; exit 1; }
cmp -s -n 1 "$work/bsets.dbf.before" "$data/bsets.dbf" && cmp -s -i 4 "$work/bsets.dbf.before" "$data/bsets.dbf" ||
  { echo "FAIL: the save changed the records of bsets.dbf"; exit 1; }
ls "$data" | grep -q '\.cvdunit' && { echo "FAIL: a journal was left"; exit 1; }
# The two engine errors are logged, each naming bsets.dbt and the cause;
# nothing else is.
log="$data/RTERROR.LOG"
[ "$(grep -c '^\*\** ERROR \**$' "$log" 2>/dev/null)" = 2 ] || { echo "FAIL: not two errors logged"; cat "$log" 2>/dev/null; exit 1; }
[ "$(grep -c '^File name: .*/bsets\.dbt$' "$log")" = 2 ] || { echo "FAIL: the logged errors do not name bsets.dbt"; cat "$log"; exit 1; }
[ "$(grep -c '^Description: Whether bsets\.dbt holds the texts of column B of the set "Numbers (default)" .*bsets\.dbt cannot be read: Input/output error$' "$log")" = 2 ] ||
  { echo "FAIL: the logged errors do not give the cause"; cat "$log"; exit 1; }
mv "$log" "$work/RTERROR.LOG"
finish e2e_memoreads_engine.png e2e_memoreads_editor.png e2e_memoreads_callerengine.png e2e_memoreads_caller.png \
  e2e_memoreads_back.png e2e_memoreads_saved.png

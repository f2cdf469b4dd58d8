#!/usr/bin/env bash
# printing_runout.sh <program> <cvd_mkdata> <data sources> <output folder>
# A print run whose board queue runs out part-way, as when another instance
# of the program deals from the same data folder meanwhile: "&3-on (fixed)",
# "&New" in the chooser, a serial number field added, the layout saved, then
# Print: 100 sheets
# from serial 1001; while the save dialog "Print to PDF file" is open, every
# board of boards.dbf past the first 30 is dealt elsewhere (marked deleted).
# Checked: the box "Printing stopped" comes up (its text, which names the
# form the queue could not fill, is in the screenshot); the PDF holds the
# serials 1001 on, once each, one form a page, no empty page; the boards the
# run deleted are exactly those of the forms in the PDF, and those left
# cannot fill one more form. Screenshots kept in the output folder
# (e2e_runout_message.png, e2e_runout_after.png with the status bar,
# e2e_runout_page1.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

for tool in pdfinfo pdftotext pdftoppm; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
. "$(dirname "$0")/prepare.sh"

# Marks every record of a dBASE table past the first $2 live ones deleted
# (the flag byte of each record); prints live and deleted counts.
cat >"$work/queue.py" <<'PY'
import struct, sys
path, keep = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else -1
with open(path, "r+b") as f:
    head = f.read(32)
    count, = struct.unpack("<I", head[4:8])
    hlen, rlen = struct.unpack("<HH", head[8:12])
    live = deleted = 0
    for i in range(count):
        f.seek(hlen + i * rlen)
        flag = f.read(1)
        if flag == b"*":
            deleted += 1
        elif keep >= 0 and live >= keep:
            f.seek(hlen + i * rlen)
            f.write(b"*")
            deleted += 1
        else:
            live += 1
    print(live, deleted)
PY

cat >"$work/inside.sh" <<'INSIDE'
set -u
prog=$1 data=$2 out=$3 work=$4
fail() { echo "FAIL: $*"; import -window root "$out/e2e_runout_failed.png" 2>/dev/null; cp "$work"/pdf/*.pdf "$out/" 2>/dev/null; kill "$pid" 2>/dev/null; exit 1; }
. "$(dirname "$0")/xwindows.sh"
pdfdir="$work/pdf"; mkdir -p "$pdfdir" "$work/home"
pdf="$pdfdir/runout.pdf"
start HOME="$work/home"
wait_window "$main" >/dev/null || fail "no main window"
sleep 1
keys_to "$main" alt+s 3
wait_window "Select a bingo card" >/dev/null || fail "no chooser"
keys_to "Select a bingo card" alt+n
gone "Select a bingo card" || fail "the chooser stayed open"
sleep 1.5; alive "new layout"
# SELECT MODE, the canvas menu: "Add &number field", "&no rotation".
xdotool mousemove 124 70 click 1; sleep 1
xdotool mousemove 300 200 click 1; sleep 0.5
xdotool click 3; sleep 1; xdotool key n; sleep 0.6; xdotool key n; sleep 1
alive "number field"
# Saved under a name, so that Exit asks nothing at the end.
xdotool mousemove 66 70 click 1
wait_window "Save this Bingo layout" >/dev/null || fail "no save dialog"
keys_to "Save this Bingo layout" ctrl+a
xdotool type --delay 50 "E2E Run Out"; sleep 0.3; xdotool key alt+s
gone "Save this Bingo layout" || fail "the save dialog stayed open"

# Print: 100 sheets from serial 1001.
xdotool mousemove 92 70 click 1
wait_window "Print Bingo sheets" >/dev/null || fail "no print dialog"
keys_to "Print Bingo sheets" ctrl+a
xdotool type "100"
xdotool mousemove 431 365 click 1; sleep 0.3; xdotool type "1001"; sleep 0.3
xdotool key alt+p
wait_window "Print to PDF file" >/dev/null || fail "no save dialog for the PDF"
# Meanwhile the queue is used elsewhere: 30 boards are left.
read -r live before <<<"$(/usr/bin/python3 "$work/queue.py" "$data/boards.dbf" 30)"
[ "$live" = 30 ] || fail "the queue could not be cut to 30 boards ($live live)"
keys_to "Print to PDF file" ctrl+a
xdotool type --delay 30 "$pdf"; xdotool key Return
gone "Print to PDF file" || fail "the PDF save dialog stayed open"
wait_window "Printing stopped" >/dev/null || fail "no message that printing stopped"
sleep 1
import -window root "$out/e2e_runout_message.png"
keys_to "Printing stopped" Return
gone "Printing stopped" || fail "the message stayed open"
sleep 1; alive "the stopped run"
import -window root "$out/e2e_runout_after.png"

[ -s "$pdf" ] || fail "no PDF where chosen"
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
forms=$pages
[ "$forms" -gt 0 ] && [ "$forms" -lt 30 ] || fail "the PDF has $pages pages"
pdftotext -layout "$pdf" - | grep -oE '\b1[0-9]{3}\b' >"$work/serials.txt" || true
seq 1001 $((1000 + forms)) >"$work/expected.txt"
cmp -s "$work/serials.txt" "$work/expected.txt" || fail "the PDF's serials: $(tr '\n' ' ' <"$work/serials.txt")"
for p in $(seq 1 "$pages"); do
  pdftotext -f "$p" -l "$p" "$pdf" - | grep -q "$((1000 + p))" || fail "page $p lacks serial $((1000 + p))"
done
# The boards the run deleted are those of the forms printed, and what is
# left cannot fill one more form: the run stopped where the queue ran out.
read -r live after <<<"$(/usr/bin/python3 "$work/queue.py" "$data/boards.dbf")"
dealt=$((after - before))
[ $((dealt % forms)) -eq 0 ] || fail "the run deleted $dealt boards for $forms forms"
grids=$((dealt / forms))
[ "$grids" -gt 0 ] && [ "$live" -eq $((30 - dealt)) ] && [ "$live" -lt "$grids" ] ||
  fail "$dealt boards deleted for $forms forms, $live left"
pdftoppm -r 60 -f 1 -l 1 -png "$pdf" "$work/page" || fail "pdftoppm"
cp "$work/page-01.png" "$out/e2e_runout_page1.png" 2>/dev/null || cp "$work"/page-1.png "$out/e2e_runout_page1.png"
echo "forms printed: $forms of $grids grids; PDF pages: $pages"
exit_program
exit 0
INSIDE
run_inside
finish e2e_runout_message.png e2e_runout_after.png e2e_runout_page1.png

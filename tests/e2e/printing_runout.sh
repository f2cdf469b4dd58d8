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

need="pdfinfo pdftotext pdftoppm"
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
tag=e2e_runout
. "$(dirname "$0")/xwindows.sh"
on_fail() { cp "$work"/pdf/*.pdf "$out/" 2>/dev/null; }
. "$(dirname "$0")/sheets.sh"
pdfdir="$work/pdf"; mkdir -p "$pdfdir" "$work/home"
pdf="$pdfdir/runout.pdf"
start_main HOME="$work/home"
choose_layout 3 n
idle "new layout"; alive "new layout"
# SELECT MODE, the canvas menu: "Add &number field", "&no rotation".
xdotool mousemove 124 70 click 1; idle
xdotool mousemove 300 200 click 1; idle
xdotool click 3; idle; xdotool key n; idle; xdotool key n; idle
alive "number field"
# Saved under a name, so that Exit asks nothing at the end.
save_layout "E2E Run Out"

# Print: 100 sheets from serial 1001.
print_dialog 100
dialog_field 241 142 1001
xdotool key alt+p
wait_window "Print to PDF file" >/dev/null || fail "no save dialog for the PDF"
# Meanwhile the queue is used elsewhere: 30 boards are left.
read -r live before <<<"$(/usr/bin/python3 "$work/queue.py" "$data/boards.dbf" 30)"
[ "$live" = 30 ] || fail "the queue could not be cut to 30 boards ($live live)"
name_pdf "$pdf"
wait_window "Printing stopped" >/dev/null || fail "no message that printing stopped"
idle
import -window root "$out/e2e_runout_message.png"
keys_to "Printing stopped" Return
gone "Printing stopped" || fail "the message stayed open"
idle "the stopped run"; alive "the stopped run"
import -window root "$out/e2e_runout_after.png"

[ -s "$pdf" ] || fail "no PDF where chosen"
pages=$(pdf_pages "$pdf")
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
page_png "$pdf" 1 60 "$out/e2e_runout_page1.png"
echo "forms printed: $forms of $grids grids; PDF pages: $pages"
exit_program
exit 0
INSIDE
run_inside
finish e2e_runout_message.png e2e_runout_after.png e2e_runout_page1.png

#!/usr/bin/env bash
# mergeatonce.sh <program> <cvd_mkdata> <data sources> <output folder>
# Two runs of the program started at once on one fresh data folder that
# holds a delivery of sets (_bsets.dbf/.dbt beside bsets.dbf), as two
# workstations starting together: one merge is made (the other start waits
# for its hold of bsets.dbf and finds the delivery merged), no error box
# comes up (none with an empty cause), nothing is written to RTERROR.LOG,
# the delivery is gone, bsets.olf holds the user's table as it was before
# the merge (a second merge would have copied the merged one), and
# bsets.dbf reads whole after. Screenshot: e2e_mergeatonce.png (both main
# windows up).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

. "$(dirname "$0")/prepare.sh"

# The delivery: the sets table as delivered, beside the user's.
cp "$data/bsets.dbf" "$data/_bsets.dbf"
cp "$data/bsets.dbt" "$data/_bsets.dbt"
cp "$data/bsets.dbf" "$work/bsets.before"

# The records of a table and whether each record reads in full (its count
# times its length after the header fits the file).
cat >"$work/records.py" <<'PY'
import struct, sys
with open(sys.argv[1], "rb") as f:
    data = f.read()
count, = struct.unpack("<I", data[4:8])
hlen, rlen = struct.unpack("<HH", data[8:12])
print(count if hlen + count * rlen <= len(data) else -1)
PY

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_mergeatonce
. "$(dirname "$0")/xwindows.sh"
first="" second=""
on_fail() { for p in $first $second; do kill -9 "$p" 2>/dev/null; done; }
# Both started at once.
start
first=$pid
start
second=$pid
# Each start merges (or waits for the other's merge) before its window
# shows: on a busy machine that takes longer than a plain start.
main1=$(main_of "$first" 60) || fail "no main window of the first run"
main2=$(main_of "$second" 60) || fail "no main window of the second run"
pid=$first; idle "the first start"
pid=$second; idle "the second start"
for box in ERROR WARNING; do
  shown "$box" && fail "an error box came up at the start: $box"
done
shot e2e_mergeatonce.png
[ -e "$data/_bsets.dbf" ] && fail "the delivery was not merged"
cmp -s "$data/bsets.olf" "$work/bsets.before" || fail "bsets.olf is not the user's table as it was: merged twice"
n=$(/usr/bin/python3 "$work/records.py" "$data/bsets.dbf")
[ "${n:-0}" -gt 0 ] || fail "bsets.dbf does not read whole after the merge ($n)"
for p in "$first" "$second"; do
  pid=$p
  keys_to_id "$( [ "$p" = "$first" ] && echo "$main1" || echo "$main2")" alt+s x
  for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; pause 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "Exit did not end a program"
done
first="" second=""
exit 0
INSIDE

run_inside
finish e2e_mergeatonce.png

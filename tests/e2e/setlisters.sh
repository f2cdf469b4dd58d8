#!/usr/bin/env bash
# setlisters.sh <program> <cvd_mkdata> <data sources> <output folder> <cvd_e2e_setlisters>
# Under a virtual X server, with a library of 300 sets more, six other
# workstations fill their set lists
# again and again (the small helper cvd_e2e_setlisters), so that one of them
# is reading bsets.dbf at every moment, while the user adds a new set in the
# set manager ("Bingo &Set Manager", "&Add"): the add is written, and the set
# editor opens on the new set, as on a folder nobody else reads; the new
# set has its five column records, and the other workstations' lists went
# on. Screenshots of the set manager and of the set editor on the new set
# are left in the output folder (e2e_setlisters_manager.png,
# e2e_setlisters_added.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 listers=$5

. "$(dirname "$0")/prepare.sh"
[ -x "$listers" ] || { echo "FAIL: helper missing: $listers"; exit 1; }

# How often a set name stands in bsets.dbf (one per column record).
records() { grep -ao -- "$1" "$data/bsets.dbf" | wc -l; }

"$listers" "$data" 6 "$work/listing" 300 >"$work/listers.out" 2>"$work/listers.err" &
helper=$!
trap 'kill "$helper" 2>/dev/null; wait "$helper" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 1200); do [ -f "$work/listing" ] && break; kill -0 "$helper" 2>/dev/null || break; sleep 0.1; done
[ -f "$work/listing" ] || { echo "FAIL: the other workstations did not list the sets"; cat "$work/listers.err"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_setlisters
. "$(dirname "$0")/xwindows.sh"
typed() { xdotool type --delay 30 "$1"; idle; }
start_main
manager="Select bingo set"
keys_to "$main" alt+s Right s
wait_window "$manager" >/dev/null || fail "no set manager"
idle; import -window root "$out/e2e_setlisters_manager.png"
keys_to "$manager" alt+a
wait_window "Name a new set" >/dev/null || fail "no new-set dialog"
typed "Busy Farm"
keys_to "Name a new set" Tab Tab Tab space
keys_to "Name a new set" alt+o
# The add is written (the set manager closes, the set editor opens on the
# new set), or it is refused once its wait is given up ("Set not added").
added=0
for p in 0 $(looks 40); do
  pause "$p"
  shown "Set not added" && { import -window root "$out/e2e_setlisters_refused.png"; fail "the set was not added while others listed the sets"; }
  shown "$manager" || { added=1; break; }
done
[ $added = 1 ] || fail "the set manager stayed open after the new set"
idle; import -window root "$out/e2e_setlisters_added.png"
alive "set add"
exit_program
exit 0
INSIDE

run_inside
kill "$helper" 2>/dev/null; wait "$helper" 2>/dev/null
cat "$work/listers.out"
[ "$(records 'Busy Farm')" -eq 5 ] || { echo "FAIL: the new set has not five column records"; exit 1; }
lists=$(awk '{ s += $3 } END { print s + 0 }' "$work/listers.out")
[ "$lists" -gt 6 ] || { echo "FAIL: the other workstations' lists did not go on ($lists)"; exit 1; }
finish e2e_setlisters_manager.png e2e_setlisters_added.png

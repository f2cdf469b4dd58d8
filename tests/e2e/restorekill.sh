#!/usr/bin/env bash
# restorekill.sh <program> <cvd_mkdata> <data sources> <output folder> <cvd_e2e_restorekill>
# A restore cut short, and the next start: the small helper
# cvd_e2e_restorekill backs the data files up with the program's own backup,
# changes the first format's description in formats.dbf, and restores from
# the backup with the program's own restore, killed (SIGKILL) once two files
# are in place: the data folder holds some files of the backup and some of
# its own, with the restore's journal filegroup.cvdgroup. The program then
# starts in it, under a virtual X server, as a user would: before any table
# is opened it finishes the restore and says so in one box, "Restore
# finished" (screenshot e2e_restorekill_box.png), and the main window opens
# on a data folder that is wholly the backup's (formats.dbf without the
# change, every data file byte for byte as in the backup, the files it
# replaced kept as .olf/.olt), with no journal or staged file left.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 restorekill=$5
need="cmp"
. "$(dirname "$0")/prepare.sh"
[ -x "$restorekill" ] || { echo "FAIL: helper missing: $restorekill"; exit 1; }

backup="$work/backup"
"$restorekill" "$data" "$backup" group:renamed 2 2>"$work/helper.err"
rc=$?
[ $rc -eq 137 ] || { echo "FAIL: the helper ended with $rc, not killed at its point"; cat "$work/helper.err"; exit 1; }
[ -s "$data/filegroup.cvdgroup" ] || { echo "FAIL: no journal of the restore cut short"; exit 1; }
grep -aq "changed after the backup" "$data/formats.dbf" || [ -f "$data/formats.olf" ] \
  || { echo "FAIL: the restore cut short left neither the change nor its kept copy"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_restorekill
. "$(dirname "$0")/xwindows.sh"
start CUPS_SERVER=/nonexistent/cups.sock
box="Restore finished"
wait_window "$box" >/dev/null || fail "no \"$box\" box at the start"
idle "the box"
import -window root "$out/e2e_restorekill_box.png"
keys_to "$box" Return
gone "$box" || fail "the box stayed open"
MAIN=$(wait_window "$main") || fail "no main window after the box"
idle "the start"
import -window root "$out/e2e_restorekill_main.png"
exit_program
exit 0
INSIDE
run_inside

for f in formats.dbf layout.dbf layout.dbt bsets.dbf bsets.dbt; do
  cmp -s "$data/$f" "$backup/$f" || { echo "FAIL: $f is not the backup's"; exit 1; }
done
grep -aq "changed after the backup" "$data/formats.dbf" && { echo "FAIL: formats.dbf holds the change"; exit 1; }
grep -aq "changed after the backup" "$data/formats.olf" || { echo "FAIL: formats.olf does not keep the file replaced"; exit 1; }
left=$(cd "$data" && ls -a | grep -E '\.cvd(group|staged|old)$')
[ -z "$left" ] || { echo "FAIL: left over: $left"; exit 1; }
finish e2e_restorekill_box.png e2e_restorekill_main.png

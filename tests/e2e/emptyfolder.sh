#!/usr/bin/env bash
# emptyfolder.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server, the program started in a folder that holds no
# tables, as the README says it goes: the box "ERROR" for the missing
# sysset.dbf, with Retry, Ignore and Abort; Return (Retry, the default)
# shows it again and never ends the program; Ignore goes on to the warning
# "Invalid network path", then the same box for layout.dbf, then the main
# window. Both errors are in RTERROR.LOG, the only file the start writes in
# the folder. Started again, Abort in the first box ends the program with
# code 21. The screenshot of the first box is left in the output folder
# (e2e_emptyfolder_box.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

. "$(dirname "$0")/prepare.sh"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_emptyfolder
. "$(dirname "$0")/xwindows.sh"
answer=$5
# The entries of RTERROR.LOG about a file.
logged() { local n; n=$(grep -ciE "^FILENAME    : (.*/)?$1\$" "$data/RTERROR.LOG" 2>/dev/null); echo "${n:-0}"; }
# Waits up to ~15 s for the log to hold $2 entries about $1.
logged_times() {
  local p
  for p in 0 $(looks 15); do
    pause "$p"
    [ "$(logged "$1")" -eq "$2" ] && return 0
  done
  fail "$answer: $(logged "$1") entries about $1 in RTERROR.LOG, not $2"
}
on_fail() { [ -f "$data/RTERROR.LOG" ] && cp "$data/RTERROR.LOG" "$out/e2e_emptyfolder_RTERROR.LOG"; }
start
wait_window "ERROR" >/dev/null || fail "$answer: no error box for the missing sysset.dbf"
logged_times sysset.dbf 1
[ "$(logged layout.dbf)" -eq 0 ] || fail "$answer: layout.dbf told before sysset.dbf"
if [ "$answer" = abort ]; then
  # Abort, two buttons after the default Retry.
  keys_to "ERROR" Tab Tab space
  for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; pause 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "Abort did not end the program"
  wait "$pid"; rc=$?
  [ $rc -eq 21 ] || fail "Abort ended the program with code $rc, not 21"
  exit 0
fi
shot e2e_emptyfolder_box.png
# Return: Retry, the box's default; the table is still missing, so the box
# is shown again, and the program goes on.
keys_to "ERROR" Return
logged_times sysset.dbf 2
alive "Retry"
wait_window "ERROR" >/dev/null || fail "no error box again after Retry"
shown "Invalid network path" && fail "the warning came before the box was answered"
# Ignore, the button after the default Retry.
keys_to "ERROR" Tab space
wait_window "Invalid network path" >/dev/null || fail "no warning \"Invalid network path\" after Ignore"
[ "$(logged layout.dbf)" -eq 0 ] || fail "layout.dbf told before the warning"
keys_to "Invalid network path" Return
gone "Invalid network path" || fail "the warning stayed open"
wait_window "ERROR" >/dev/null || fail "no error box for the missing layout.dbf"
logged_times layout.dbf 1
keys_to "ERROR" Tab space
MAIN=$(wait_window "$main") || fail "no main window after the boxes"
idle "the start"
shown "ERROR" && fail "a further error box"
[ "$(logged sysset.dbf)" -eq 2 ] || fail "$(logged sysset.dbf) entries about sysset.dbf, not 2"
[ "$(logged layout.dbf)" -eq 1 ] || fail "$(logged layout.dbf) entries about layout.dbf, not 1"
exit_program
exit 0
INSIDE

empty="$work/empty"
for answer in ignore abort; do
  rm -rf "$empty" && mkdir -p "$empty"
  data=$empty
  run_inside "$answer"
  # The start writes nothing in the folder but its error log.
  left=$(ls -A "$empty" | grep -v -x RTERROR.LOG)
  [ -z "$left" ] || { echo "FAIL: $answer: the start wrote more than RTERROR.LOG in the folder:"; echo "$left"; exit 1; }
  [ -s "$empty/RTERROR.LOG" ] || { echo "FAIL: $answer: no RTERROR.LOG"; exit 1; }
done
[ -s "$out/e2e_emptyfolder_box.png" ] || { echo "FAIL: no screenshot e2e_emptyfolder_box.png"; exit 1; }
echo "PASS"

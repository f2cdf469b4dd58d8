#!/usr/bin/env bash
# printing_refused.sh <program> <cvd_mkdata> <data sources> <output folder>
# A printer queue that does not take jobs: a private cupsd on a loopback
# port (its configuration, spool and logs in the script's own folder) holds
# the one queue "HallPrinter" (to /dev/null), the default printer, set to
# reject jobs with cupsreject. The program is started with CUPS_SERVER naming
# that server; "&3-on (fixed)", "&New" in the chooser, the layout saved, then
# Print: 2 sheets. Checked: no save dialog (the sheets go to the queue), the
# box "Printing stopped" comes up and says the printer did not take the job,
# why, and that nothing was sent (its text is in the screenshot); the status
# bar says nothing was sent; the scheduler received no job request (its
# access log, which shows a job sent to a rejecting queue too, holds only
# the probe job's, sent while the queue still took jobs), and the queue's
# jobs, completed and pending, are those it held before; RTERROR.LOG holds one entry
# with the message; boards.dbf has no board dealt. Screenshots kept in the
# output folder (e2e_refused_message.png, e2e_refused_after.png with the
# status bar). Skipped (77) when not run as root or without cupsd.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

need="python3"
[ "$(id -u)" = 0 ] || { echo "SKIP: a private cupsd needs root here"; exit 77; }
for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/sbin/cupsreject; do
  [ -x "$tool" ] || { echo "SKIP: $tool missing (cups-daemon, cups-client)"; exit 77; }
done
. "$(dirname "$0")/prepare.sh"

# The private print server: everything under $work/cups.
. "$(dirname "$0")/privatecups.sh"
private_cups "AccessLogLevel all"
# The queue's jobs, completed and pending, each a line (the listing fails
# the script when the server does not answer).
queue_jobs() {
  CUPS_SERVER="$server" lpstat -W "$1" -o HallPrinter || { echo "FAIL: lpstat -W $1" >&2; exit 1; }
}
# One job sent while the queue still takes jobs: the listings below must
# show it, so that a job the program sends would show as well.
echo probe >"$work/probe.txt"
CUPS_SERVER="$server" lp -d HallPrinter -t probe "$work/probe.txt" >/dev/null || { echo "FAIL: lp"; exit 1; }
for _ in $(seq 1 100); do
  [ -z "$(queue_jobs not-completed)" ] && break
  sleep 0.1
done
[ -z "$(queue_jobs not-completed)" ] || { echo "FAIL: the probe job did not complete"; exit 1; }
completed_before=$(queue_jobs completed)
[ "$(printf '%s\n' "$completed_before" | grep -c .)" = 1 ] || { echo "FAIL: the probe job is not listed: $completed_before"; exit 1; }
/usr/sbin/cupsreject -h "$server" HallPrinter || { echo "FAIL: cupsreject"; exit 1; }
# What the scheduler received: every request is a line of its access log
# (AccessLogLevel all), naming its IPP operation. A rejecting queue makes no
# job of a job sent to it, so the queue's listing cannot show one; the log
# does, refused or not.
job_requests() {
  grep -E '"POST [^"]*" [0-9]+ [0-9-]+ (Print-Job|Create-Job|Send-Document|Print-URI|Send-URI)( |$)' \
    "$cups/log/access_log" 2>/dev/null
}
sent_before=$(job_requests)
[ "$(printf '%s\n' "$sent_before" | grep -c .)" -ge 1 ] || {
  echo "FAIL: the access log does not show the probe job:"; cat "$cups/log/access_log"; exit 1; }
export server

# Deleted records of a dBASE table (the flag byte of each record).
cat >"$work/deleted.py" <<'PY'
import struct, sys
with open(sys.argv[1], "rb") as f:
    head = f.read(32)
    count, = struct.unpack("<I", head[4:8])
    hlen, rlen = struct.unpack("<HH", head[8:12])
    deleted = 0
    for i in range(count):
        f.seek(hlen + i * rlen)
        deleted += f.read(1) == b"*"
    print(count, deleted)
PY

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_refused
. "$(dirname "$0")/xwindows.sh"
. "$(dirname "$0")/sheets.sh"
mkdir -p "$work/home"
start_main HOME="$work/home" CUPS_SERVER="$server"
choose_layout 3 n
idle "new layout"; alive "new layout"
# Saved under a name, so that Exit asks nothing at the end.
save_layout "E2E Refused"

# Print: 2 sheets, to the queue (no save dialog).
print_dialog 2
xdotool key alt+p
wait_window "Printing stopped" >/dev/null || {
  shown "Print to PDF file" && fail "a save dialog: the program took the queue for missing"
  fail "no message that printing stopped"
}
idle
import -window root "$out/e2e_refused_message.png"
keys_to "Printing stopped" Return
gone "Printing stopped" || fail "the message stayed open"
idle "the refused run"; alive "the refused run"
import -window root "$out/e2e_refused_after.png"
exit_program
exit 0
INSIDE
run_inside

# The queue took no job: its completed jobs are the probe alone, as before,
# and none is pending. The log holds one entry naming the printer and why;
# no board was dealt.
completed_after=$(queue_jobs completed)
pending_after=$(queue_jobs not-completed)
[ "$completed_after" = "$completed_before" ] || {
  echo "FAIL: the queue's completed jobs changed:"; echo "before: $completed_before"; echo "after: $completed_after"; exit 1; }
[ -z "$pending_after" ] || { echo "FAIL: the queue holds pending jobs: $pending_after"; exit 1; }
sent_after=$(job_requests)
[ "$sent_after" = "$sent_before" ] || {
  echo "FAIL: the scheduler was sent a job:"; diff <(printf '%s\n' "$sent_before") <(printf '%s\n' "$sent_after"); exit 1; }
log="$data/RTERROR.LOG"
[ "$(grep -c '\*\*\*\*\*\* ERROR \*\*\*\*\*\*' "$log" 2>/dev/null)" = 1 ] || { echo "FAIL: RTERROR.LOG:"; cat "$log"; exit 1; }
said="The printer HallPrinter did not take the print job: not accepting jobs (Rejecting Jobs)."
said="$said Nothing was sent to it: none of the 2 forms was printed."
grep -qF "$said" "$log" || { echo "FAIL: the log lacks the message:"; cat "$log"; exit 1; }
read -r _ deleted <<<"$(/usr/bin/python3 "$work/deleted.py" "$data/boards.dbf")"
[ "$deleted" = 0 ] || { echo "FAIL: $deleted boards dealt"; exit 1; }
# The entry is checked; what is left must be empty for finish.
rm -f "$log"
finish e2e_refused_message.png e2e_refused_after.png

#!/usr/bin/env bash
# printing_partrefused.sh <program> <cvd_mkdata> <data sources> <output folder>
# A printer queue that takes the first job of a run and refuses the next: a
# private cupsd on a loopback port (as printing_refused.sh) that holds one
# job of a queue at a time, its one queue "HallPrinter" (to /dev/null)
# stopped with cupsdisable, so the first job stays pending. "&3-on (fixed)",
# "&New", the layout saved, then Print: 3 sheets, one job a form. Checked:
# the box "Printing stopped" says that form 1 was sent and forms 2 to 3 were
# not printed, and that the rest is not to be printed by a new run (which
# deals the boards again from the first: form 1's cards would be repeated)
# but all 3 forms in one run once the printer takes jobs, the form printed
# destroyed; the scheduler holds the one job; RTERROR.LOG holds one entry
# with the message. The screenshot of the box is left in the
# output folder (e2e_partrefused_message.png). Skipped (77) when not run as
# root or without cupsd.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

[ "$(id -u)" = 0 ] || { echo "SKIP: a private cupsd needs root here"; exit 77; }
for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/sbin/cupsdisable; do
  [ -x "$tool" ] || { echo "SKIP: $tool missing (cups-daemon, cups-client)"; exit 77; }
done
. "$(dirname "$0")/prepare.sh"

# The private print server: everything under $work/cups.
. "$(dirname "$0")/privatecups.sh"
# One job of the queue at a time: with the queue stopped the first job
# stays pending, and the scheduler refuses the next ("Quota limit reached").
private_cups "MaxJobsPerPrinter 1"
/usr/sbin/cupsdisable -h "$server" HallPrinter || { echo "FAIL: cupsdisable"; exit 1; }
export server

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_partrefused
. "$(dirname "$0")/xwindows.sh"
. "$(dirname "$0")/sheets.sh"
mkdir -p "$work/home"
start_main HOME="$work/home" CUPS_SERVER="$server"
choose_layout 3 n
idle "new layout"; alive "new layout"
save_layout "E2E Part Refused"
print_dialog 3
xdotool key alt+p
wait_window "Printing stopped" 60 >/dev/null || fail "no message that printing stopped"
idle
import -window root "$out/e2e_partrefused_message.png"
keys_to "Printing stopped" Return
gone "Printing stopped" || fail "the message stayed open"
idle "the refused run"; alive "the refused run"
exit_program
exit 0
INSIDE
run_inside

# The scheduler holds the run's first job alone.
jobs=$(CUPS_SERVER="$server" lpstat -W all -o HallPrinter) || { echo "FAIL: lpstat"; exit 1; }
[ "$(printf '%s\n' "$jobs" | grep -c .)" = 1 ] || { echo "FAIL: the queue's jobs: $jobs"; exit 1; }
log="$data/RTERROR.LOG"
[ "$(grep -c '\*\*\*\*\*\* ERROR \*\*\*\*\*\*' "$log" 2>/dev/null)" = 1 ] || { echo "FAIL: RTERROR.LOG:"; cat "$log"; exit 1; }
said="Form 1 was sent to it; forms 2 to 3 were not printed. Do not print the rest in a new run: every run"
said="$said deals the boards again from the first one, so it would repeat the cards of the form already printed."
said="$said Instead, once the printer takes jobs again, print all 3 forms in one run and destroy the form already printed."
tr -d '\r\n' <"$log" | grep -qF "$said" || { echo "FAIL: the log lacks the message:"; cat "$log"; exit 1; }
rm -f "$log"
finish e2e_partrefused_message.png

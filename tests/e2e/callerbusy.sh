#!/usr/bin/env bash
# callerbusy.sh <program> <cvd_mkdata> <data sources> <output folder>
# Two runs of the program on one data folder under one virtual X server, as
# two workstations sharing it. The first opens "Bingo C&aller" on the set
# the set manager offers and calls three items (Shake, Pick). The second
# then opens "Bingo C&aller": it is refused at once, before any set is asked
# for, with the box "Bingo caller in use"; bcalled.dbf keeps its bytes, and
# the first caller goes on to a fourth call. The first program is then
# killed (SIGKILL) in the middle of its session: the second's caller now
# opens, on a new session (75 items, none called). Screenshots left in the
# output folder: e2e_callerbusy_first.png (the first caller's three calls),
# e2e_callerbusy_refused.png (the box), e2e_callerbusy_goeson.png (the first
# caller's fourth call), e2e_callerbusy_after.png (the second caller open).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

. "$(dirname "$0")/prepare.sh"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_callerbusy
. "$(dirname "$0")/xwindows.sh"
first="" second=""
on_fail() { for p in $first $second; do kill -9 "$p" 2>/dev/null; done; }
manager="Select bingo set"
inuse="Bingo caller in use"
# The records of bcalled.dbf and how many are called ("<records> <called>").
calls() { /usr/bin/python3 "$work/called.py" "$data/bcalled.dbf"; }
# Without a window manager both main windows stand at one place; the
# caller's Shake and Pick are at (70, 626) and (180, 626) of its main
# window. One call: Shake, a few of the shake's ticks, Pick.
call_one() {
  xdotool windowraise "$1"
  xdotool mousemove --window "$1" 70 626 click 1
  pause 0.3
  xdotool mousemove --window "$1" 180 626 click 1
  idle "a pick"
}

# The first workstation: its caller, three calls.
start_main
first=$pid main1=$MAIN
keys_to_id "$main1" alt+s Right Right Return
wait_window "$manager" >/dev/null || fail "no set manager at the first workstation"
keys_to "$manager" alt+s
gone "$manager" || fail "the set manager stayed open"
for _ in 1 2 3; do call_one "$main1"; done
[ "$(calls)" = "75 3" ] || fail "the first caller's calls are not in bcalled.dbf: $(calls)"
cp "$data/bcalled.dbf" "$work/bcalled.before"
shot e2e_callerbusy_first.png

# The second workstation: its caller is refused before the set is asked for.
start
second=$pid
main2=$(main_of "$second") || fail "no main window of the second run"
idle "the second start"
keys_to_id "$main2" alt+s Right Right Return
wait_window "$inuse" >/dev/null || fail "no message that the caller is in use"
shown "$manager" && fail "the second caller asked for a set"
shot e2e_callerbusy_refused.png
keys_to "$inuse" Return
gone "$inuse" || fail "the message stayed open"
shown "$manager" && fail "the second caller asked for a set after the message"
alive "the refusal"
cmp -s "$work/bcalled.before" "$data/bcalled.dbf" || fail "bcalled.dbf changed at the refusal: $(calls)"

# The first caller goes on with its session.
pid=$first
call_one "$main1"
[ "$(calls)" = "75 4" ] || fail "the first caller's fourth call is not in bcalled.dbf: $(calls)"
shot e2e_callerbusy_goeson.png

# The first workstation's program is killed in the middle of its session:
# the second's caller opens, on a new session.
kill -9 "$first"
wait "$first" 2>/dev/null
first=""
pid=$second
keys_to_id "$main2" alt+s Right Right Return
shown "$inuse" && fail "the caller was refused after the first program was killed"
wait_window "$manager" >/dev/null || fail "no set manager at the second workstation"
keys_to "$manager" alt+s
gone "$manager" || fail "the set manager stayed open"
[ "$(calls)" = "75 0" ] || fail "the second caller did not start a new session: $(calls)"
shot e2e_callerbusy_after.png
keys_to_id "$main2" alt+c
keys_to "Terminate calling session" alt+y
gone "Terminate calling session" || fail "the close question stayed open"
exit_program
exit 0
INSIDE

run_inside
finish e2e_callerbusy_first.png e2e_callerbusy_refused.png e2e_callerbusy_goeson.png e2e_callerbusy_after.png

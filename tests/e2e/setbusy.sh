#!/usr/bin/env bash
# setbusy.sh <program> <cvd_mkdata> <data sources> <output folder> <cvd_e2e_setlock>
# Under a virtual X server, another workstation (the small helper
# cvd_e2e_setlock) holds the records of the set "Numbers (default)" locked
# for writing, as a save that has stopped does, for longer than the
# program's 10 s wait. The user opens the set editor on that set through
# "Bingo &Set Manager", then the caller through "Bingo C&aller": each waits,
# telling the wait in the status bar, then says that the set is being
# changed at another workstation, and does not open. During each wait the
# main window's work area is looked at on the screen: no window (an empty
# set editor or caller) stands there while the set is not read (the
# picture the closed set manager left there aside).
# bsets.dbf, bsets.dbt and bcalled.dbf keep their bytes. Screenshots of each
# wait and of each message are left in the output folder
# (e2e_setbusy_waiting.png, e2e_setbusy_waiting_caller.png,
# e2e_setbusy_editor.png, e2e_setbusy_caller.png, e2e_setbusy_after.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4 setlock=$5
need="convert"

. "$(dirname "$0")/prepare.sh"
[ -x "$setlock" ] || { echo "FAIL: helper missing: $setlock"; exit 1; }

for f in bsets.dbf bsets.dbt bcalled.dbf; do
  [ -f "$data/$f" ] && cp "$data/$f" "$work/$f.before"
done
"$setlock" "$data" "Numbers (default)" 90 "$work/held" 2>"$work/setlock.err" &
holder=$!
trap 'kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -f "$work/held" ] && break; sleep 0.1; done
[ -f "$work/held" ] || { echo "FAIL: the helper did not lock the set"; cat "$work/setlock.err"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_setbusy
. "$(dirname "$0")/xwindows.sh"
busy="Set in use at another workstation"
running() { kill -0 "$pid" 2>/dev/null || fail "the program ended: $1"; }
# The work area holds no window but where the set manager stood ($1: its
# geometry as "X Y WIDTH HEIGHT", taken while it was shown): as
# workarea_empty, with that place painted over too. The program waits
# without drawing the work area again, so the manager's picture stays there
# after it closed; a window the program opened (a set editor, a caller) is
# larger than the manager and shows past it.
workarea_empty_but() {
  local shot="$work/workarea.png" X Y WIDTH HEIGHT SCREEN WINDOW x0 y0 w0 h0 w bg n draw
  # No wait for the program to settle: it polls through its wait, and the
  # look must be made inside that wait, however busy the machine is.
  import -window root "$shot"
  read -r X Y WIDTH HEIGHT <<<"$1"
  draw=" rectangle $((X - 2)),$((Y - 2)) $((X + WIDTH + 1)),$((Y + HEIGHT + 1))"
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$w" = "$MAIN" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    draw+=" rectangle $((X - 2)),$((Y - 2)) $((X + WIDTH + 1)),$((Y + HEIGHT + 1))"
  done
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  x0=$((X + 6)) y0=$((Y + 30)) w0=$((WIDTH - 12)) h0=$((HEIGHT - 60))
  bg=$(convert "$shot" -format "%[pixel:p{$x0,$y0}]" info:)
  n=$(convert "$shot" -fill "$bg" -draw "$draw" -crop "${w0}x${h0}+${x0}+${y0}" +repage -format %k info:)
  [ "$n" = 1 ]
}
# Where the visible window named $1 stands: "X Y WIDTH HEIGHT".
place_of() {
  local X Y WIDTH HEIGHT SCREEN WINDOW id
  id=$(wait_window "$1") || fail "no window \"$1\""
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $WIDTH $HEIGHT"
}
# During the wait for the other workstation ($1: what waits; $2: the
# screenshot; $3: where the set manager stood): a look at the work area
# some 1 s into the program's 10 s wait, made while the message that ends
# the wait is not shown yet, finds no window in the work area. Its screen
# is kept.
look_during_wait() {
  pause 1
  shown "$busy" && fail "the wait ($1) ended before the look at the screen"
  workarea_empty_but "$3" || {
    cp "$work/workarea.png" "$out/${tag}_failed_wait.png"
    fail "a window stands in the work area during the wait ($1)"
  }
  cp "$work/workarea.png" "$out/$2"
}
start_main
# The set editor: the set manager opens on "Numbers (default)"; "&Select".
manager="Select bingo set"
keys_to "$main" alt+s Right s
wait_window "$manager" >/dev/null || fail "no set manager"
at=$(place_of "$manager")
keys_to "$manager" alt+s
# The wait is told in the main window's status bar while it lasts, and
# no window stands in the work area meanwhile.
look_during_wait "set editor" e2e_setbusy_waiting.png "$at"
wait_window "$busy" 30 >/dev/null || fail "no message that the set is being changed (set editor)"
idle; import -window root "$out/e2e_setbusy_editor.png"
workarea_empty || fail "the set editor is open beside the message"
keys_to "$busy" Return
gone "$busy" || fail "the message stayed open"
workarea_empty || fail "the set editor opened after the message"
running "set editor"
# The caller: with no layout window open the set manager asks for the set.
keys_to "$main" alt+s Right Right Return
wait_window "$manager" >/dev/null || fail "no set manager for the caller"
at=$(place_of "$manager")
keys_to "$manager" alt+s
look_during_wait "caller" e2e_setbusy_waiting_caller.png "$at"
wait_window "$busy" 30 >/dev/null || fail "no message that the set is being changed (caller)"
idle; import -window root "$out/e2e_setbusy_caller.png"
workarea_empty || fail "the caller is open beside the message"
keys_to "$busy" Return
gone "$busy" || fail "the message stayed open"
workarea_empty || fail "the caller opened after the message"
idle; import -window root "$out/e2e_setbusy_after.png"
running "caller"
exit_program
exit 0
INSIDE

run_inside
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
for f in bsets.dbf bsets.dbt bcalled.dbf; do
  if [ -f "$work/$f.before" ]; then
    cmp -s "$work/$f.before" "$data/$f" || { echo "FAIL: $f changed"; exit 1; }
  fi
done
ls "$data" | grep -q '\.cvdunit' && { echo "FAIL: a journal was left"; exit 1; }
finish e2e_setbusy_waiting.png e2e_setbusy_waiting_caller.png e2e_setbusy_editor.png e2e_setbusy_caller.png e2e_setbusy_after.png

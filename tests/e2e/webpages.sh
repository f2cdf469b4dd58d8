#!/usr/bin/env bash
# webpages.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server, the web items of the menus with addresses set in
# webpages.ini, as a user meets them when the desktop cannot show a page. A
# stand-in for xdg-open, first on the program's PATH, writes down the address
# it is given and ends as told: with exit code 3 (xdg-open's code when it
# finds no web browser) each of the five items ("FAQs(online)",
# "Screenshots(online)", "Updates", and the two of "Order Supplies") hands
# it its own address and the program shows "Web page not opened" naming the
# address and the cause; with exit code 0 nothing is shown. Started again
# with no xdg-open on its PATH, the program says that xdg-open was not found
# and which package brings it. Screenshots of both messages are left in the
# output folder (e2e_webpage_failed.png, e2e_webpage_noopener.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

. "$(dirname "$0")/prepare.sh"
cat >"$data/webpages.ini" <<'INI'
WEBFAQS=https://example.org/faq
WEB1=https://example.org/screenshots
WEB3=https://example.org/updates?from=1.0&os=linux
WEB4=https://paper.example.com/blank
WEB5=https://paper.example.com/clipboards
INI
# The stand-in: the address, one line a call; the exit code from the file
# "code" (3 unless it says otherwise); "ended" once it is done.
mkdir -p "$work/bin" "$work/nobin"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
code=\$(cat "$work/code" 2>/dev/null || echo 3)
printf '%s\n' "\$1" >>"$work/ended"
exit "\$code"
OPENER
chmod +x "$work/bin/xdg-open"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e_webpage
. "$(dirname "$0")/xwindows.sh"
box="Web page not opened"
on_fail() { xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do echo "  window: $(xdotool getwindowname "$w")"; done; }
# The box is checked by its caption, the address by the stand-in's record;
# the box's text is on the screenshots (the unit tests check it word for
# word).
calls() { wc -l <"$work/opened" 2>/dev/null || echo 0; }
# An item of the main menu by its keys; it must hand the stand-in the
# address $1 (call number $2).
item() {
  local address=$1 n=$2; shift 2
  keys_to "$main" "$@"
  for p in 0 $(looks 15); do pause "$p"; [ "$(calls)" -ge "$n" ] && break; done
  [ "$(sed -n "${n}p" "$work/opened" 2>/dev/null)" = "$address" ] ||
    fail "keys $*: the opener got \"$(sed -n "${n}p" "$work/opened" 2>/dev/null)\", not $address"
}
start_main PATH="$work/bin:$PATH"
n=0
set -f   # the addresses hold ? and &: no file names are made of them
for step in "https://example.org/faq alt+h f" \
            "https://example.org/screenshots alt+h s" \
            "https://example.org/updates?from=1.0&os=linux alt+s Right Right Right Right Return" \
            "https://paper.example.com/blank alt+o o" \
            "https://paper.example.com/clipboards alt+o c"; do
  set -- $step
  address=$1; shift
  n=$((n + 1))
  item "$address" "$n" "$@"
  wait_window "$box" >/dev/null || fail "no \"$box\" for $address"
  [ $n -eq 1 ] && shot e2e_webpage_failed.png
  keys_to "$box" Return
  gone "$box" || fail "the message stayed open"
  alive "the message for $address"
done
set +f
# An opener that shows the page: nothing is said once it has ended.
echo 0 >"$work/code"
n=$((n + 1))
item "https://example.org/faq" "$n" alt+h f
for p in 0 $(looks 15); do pause "$p"; [ "$(wc -l <"$work/ended")" -ge "$n" ] && break; done
pause 0.5; idle "the opener's end"
shown "$box" && fail "a message for a page that was opened"
exit_program

# No xdg-open at all.
start_main PATH="$work/nobin"
keys_to "$main" alt+h f
wait_window "$box" >/dev/null || fail "no \"$box\" without xdg-open"
shot e2e_webpage_noopener.png
keys_to "$box" Return
gone "$box" || fail "the message stayed open"
exit_program
exit 0
INSIDE
run_inside
finish e2e_webpage_failed.png e2e_webpage_noopener.png

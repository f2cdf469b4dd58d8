# Shared steps of the end-to-end scripts, sourced inside the virtual X
# server: finding windows by name and sending keys to them. The sourcing
# script defines fail() and pid.

# The visible window whose name is exactly $1, waited for up to ~15 s.
wait_window() {
  local id=""
  for _ in $(seq 1 60); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.25
  done
  return 1
}
# The window named $1 is gone, waited for up to ~10 s.
gone() {
  for _ in $(seq 1 40); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.25
  done
  return 1
}
# Focus a window by name and send keys to it.
keys_to() {
  local id; id=$(wait_window "$1") || fail "no window \"$1\""
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  sleep 0.2
  shift
  xdotool key --delay 80 "$@"
  sleep 0.4
}

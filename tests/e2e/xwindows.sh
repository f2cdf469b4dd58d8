# Shared steps of the end-to-end scripts, sourced inside the virtual X
# server with prog, data and work set: starting the program, finding windows
# by name and sending keys to them, Exit. The sourcing script defines fail().

# The main window's caption.
main="Calloverdyne - \\(Version [0-9.]+\\)"
# Starts the program in the data folder on the virtual display (the tests run
# with QT_QPA_PLATFORM=offscreen), its output added to $work/prog.out and
# prog.err; $pid is the program's. Arguments: further variables of its
# environment (NAME=value).
pid=""
start() {
  cd "$data" || exit 2
  env -u QT_QPA_PLATFORM "$@" "$prog" >>"$work/prog.out" 2>>"$work/prog.err" &
  pid=$!
}

# The program still runs; else the script fails naming the step ($1).
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended during: $1"; }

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
# "E&xit" from the main window's menu: the program must end by itself, with
# code 0, within ~10 s.
exit_program() {
  keys_to "$main" alt+s x
  for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
  kill -0 "$pid" 2>/dev/null && fail "Exit did not end the program"
  wait "$pid"; local rc=$?
  [ $rc -eq 0 ] || fail "the program ended with code $rc"
}

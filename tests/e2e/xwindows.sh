# Shared steps of the end-to-end scripts, sourced at the top of the script
# run inside the virtual X server (its arguments: prog, data, out, work) with
# $tag set, the prefix of its screenshots: a failure, starting the program,
# finding windows by name, sending keys and clicks to them, screenshots, the
# layout chooser and the layout's save dialog, Exit.
prog=$1 data=$2 out=$3 work=$4

# A failure: the message, a screenshot ($out/${tag}_failed.png), what the
# script's on_fail keeps (when it defines one), the program ended; the script
# ends with code 1.
fail() {
  echo "FAIL: $*"
  import -window root "$out/${tag}_failed.png" 2>/dev/null
  if declare -F on_fail >/dev/null; then on_fail; fi
  kill "$pid" 2>/dev/null
  exit 1
}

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

# Starts the program (start's arguments) and waits for its main window, then
# a second for it to settle; $MAIN is the main window's id.
MAIN=""
start_main() {
  start "$@"
  MAIN=$(wait_window "$main") || fail "no main window"
  sleep 1
}

# The program still runs; else the script fails naming the step ($1).
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended during: $1"; }

# The visible window whose name is exactly $1, waited for up to ~15 s (or
# $2 seconds: a step that may take long on a busy machine, as a scan).
wait_window() {
  local id=""
  for _ in $(seq 1 $((${2:-15} * 4))); do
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
# A click at a point of a window's client area (pixels from its top-left).
click_in() {
  local id; id=$(wait_window "$1") || fail "no window \"$1\""
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  xdotool mousemove --window "$id" "$2" "$3" click 1
  sleep 0.5
  alive "click in $1"
}
# A screenshot of the whole screen into $out/$1, once the screen has settled.
shot() { sleep 0.6; import -window root "$out/$1"; }
# A layout family from the main window's menu (its key $1: 1, 3, c, ...),
# then the chooser's button $2 (n: "&New", o: "&Open").
choose_layout() {
  keys_to "$main" alt+s "$1"
  wait_window "Select a bingo card" >/dev/null || fail "no chooser"
  keys_to "Select a bingo card" "alt+$2"
  gone "Select a bingo card" || fail "the chooser stayed open"
}
# Saves the layout from the tool bar (at 66, 70) under the new name $1.
save_layout() {
  xdotool mousemove 66 70 click 1
  wait_window "Save this Bingo layout" >/dev/null || fail "no save dialog"
  keys_to "Save this Bingo layout" ctrl+a
  xdotool type --delay 50 "$1"; sleep 0.3; xdotool key alt+s
  gone "Save this Bingo layout" || fail "the save dialog stayed open"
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

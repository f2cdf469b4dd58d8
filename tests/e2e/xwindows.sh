# Shared steps of the end-to-end scripts, sourced at the top of the script
# run inside the virtual X server (its arguments: prog, data, out, work) with
# $tag set, the prefix of its screenshots: a failure, starting the program,
# finding windows by name, sending keys and clicks to them, whether a window
# is open inside the main window, screenshots, the layout chooser and the
# layout's save dialog, Exit.
prog=$1 data=$2 out=$3 work=$4

# pause <seconds>: a pause that starts no process (a read that times out on
# a pipe nothing writes to); the waits below look often, and a process
# started for each look would cost more than the look.
mkfifo "$work/pause.$$" && exec {pausefd}<>"$work/pause.$$"
pause() { read -rt "$1" -u "$pausefd" _; }
# looks <seconds>: the pauses between the looks of a wait of at most that
# long, one a line, short at first (a window a step opens is mostly there
# at once) and then up to half a second (a look starts xdotool).
looks() {
  local left=$(($1 * 1000)) p
  for p in 50 100 200 300 400; do
    [ $left -gt 0 ] || return 0
    printf '0.%03d\n' "$p"; left=$((left - p))
  done
  while [ $left -gt 0 ]; do echo 0.5; left=$((left - 500)); done
}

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
# prog.err; $pid is the program's. Its settings (the file dialogs' own among
# them) are kept in $work/config, so that scripts running side by side share
# nothing. Arguments: further variables of its environment (NAME=value).
pid=""
start() {
  cd "$data" || exit 2
  env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" "$@" "$prog" >>"$work/prog.out" 2>>"$work/prog.err" &
  pid=$!
}

# Starts the program (start's arguments) and waits for its main window and
# for the program to settle (idle); $MAIN is the main window's id.
MAIN=""
start_main() {
  start "$@"
  MAIN=$(wait_window "$main") || fail "no main window"
  idle "the start"
}

# The program has handled what it was sent and drawn what follows from it:
# its main thread was found asleep at three looks 50 ms apart and used less
# than 2 ms of processor time between the first and the last (a timer that
# polls, as a scan's, costs less; handling an event or drawing, more).
# Waited for up to ~60 s: a program still busy then fails the script, naming
# the step ($1). A program that has ended is left to alive. The looks are
# read by the shell itself (no process started for each).
idle() {
  local task="/proc/$pid/task/$pid" line state ns rest n=0
  local -a states=() times=()
  while [ $n -lt 1200 ]; do
    { read -r line <"$task/stat" && read -r ns rest <"$task/schedstat"; } 2>/dev/null || return 0
    state=${line##*) }; state=${state%% *}
    states+=("$state"); times+=("$ns"); n=$((n + 1))
    if [ $n -ge 3 ] && [ "${states[n-1]}${states[n-2]}${states[n-3]}" = SSS ] &&
      [ $((times[n-1] - times[n-3])) -lt 2000000 ]; then
      return 0
    fi
    pause 0.05
  done
  fail "the program stayed busy after: ${1:-a step}"
}
# The program is still running; else the script fails, naming the step ($1).
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended during: $1"; }
# The visible window whose name is exactly $1, waited for up to ~15 s (or
# $2 seconds: a step that may take long on a busy machine, as a scan).
wait_window() {
  local id="" p
  for p in 0 $(looks "${2:-15}"); do
    pause "$p"
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
  done
  return 1
}
# The visible window named $1 is there now (asked once: after idle, a window
# the last step opens is shown).
shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# The main window's work area holds no window: the windows the program
# opens inside its main window (the layout window, the set editor, the
# caller) are no windows of the window system, which neither names nor
# lists them, so this is seen on the screen, once the program has settled.
# The work area (between the menu bar and the status bar of $MAIN) must
# show nothing but its background once the boxes standing over it (every
# other visible window) are painted over in that colour. Needs ImageMagick's
# convert (need="convert").
workarea_empty() {
  local shot="$work/workarea.png" X Y WIDTH HEIGHT SCREEN WINDOW x0 y0 w0 h0 w bg n draw=""
  idle "a look at the work area"
  import -window root "$shot"
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  x0=$((X + 6)) y0=$((Y + 30)) w0=$((WIDTH - 12)) h0=$((HEIGHT - 60))
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$w" = "$MAIN" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    draw+=" rectangle $((X - 2)),$((Y - 2)) $((X + WIDTH + 1)),$((Y + HEIGHT + 1))"
  done
  bg=$(convert "$shot" -format "%[pixel:p{$x0,$y0}]" info:)
  if [ -n "$draw" ]; then
    n=$(convert "$shot" -fill "$bg" -draw "$draw" -crop "${w0}x${h0}+${x0}+${y0}" +repage -format %k info:)
  else
    n=$(convert "$shot" -crop "${w0}x${h0}+${x0}+${y0}" +repage -format %k info:)
  fi
  [ "$n" = 1 ]
}
# Two clicks at one place further apart than a double click.
apart() { pause 0.6; }
# The window named $1 is gone, waited for up to ~10 s.
gone() {
  local p
  for p in 0 $(looks 10); do
    pause "$p"
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
  done
  return 1
}
# Focus a window by name and send keys to it; then the program settles.
keys_to() {
  local id; id=$(wait_window "$1") || fail "no window \"$1\""
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  idle "focus on $1"
  shift
  xdotool key --delay 80 "$@"
  idle "keys $*"
}
# The main window of the run $1 (where two runs share the screen), waited
# for up to ~$2 s (15 unless given).
main_of() {
  local id="" p
  for p in 0 $(looks "${2:-15}"); do
    pause "$p"
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "^$main\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
  done
  return 1
}
# Keys to the window $1 (an id, raised first), the run $pid then settled.
keys_to_id() {
  local id=$1; shift
  xdotool windowraise "$id"
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  idle "focus"
  xdotool key --delay 80 "$@"
  idle "keys $*"
}
# A click at a point of a window's client area (pixels from its top-left);
# then the program settles (click_in), or not (press_in: a click that starts
# something long, as a scan, is waited for by what it shows).
press_in() {
  local id; id=$(wait_window "$1") || fail "no window \"$1\""
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  xdotool mousemove --window "$id" "$2" "$3" click 1
}
click_in() {
  press_in "$@"
  idle "click in $1"
  alive "click in $1"
}
# A screenshot of the whole screen into $out/$1, once the program has settled.
shot() { idle "before $1"; import -window root "$out/$1"; }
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
  xdotool type --delay 50 "$1"; idle "typing"; xdotool key alt+s
  gone "Save this Bingo layout" || fail "the save dialog stayed open"
}
# "E&xit" from the main window's menu: the program must end by itself, with
# code 0, within ~10 s.
exit_program() {
  keys_to "$main" alt+s x
  for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; pause 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "Exit did not end the program"
  wait "$pid"; local rc=$?
  [ $rc -eq 0 ] || fail "the program ended with code $rc"
}

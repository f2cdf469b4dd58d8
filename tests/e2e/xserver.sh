# A virtual X server of the script's own, sourced by the end-to-end scripts.
# The server picks a free display number itself (-displayfd) and says which
# once it accepts connections, so scripts running side by side never race
# for a number, and nothing is waited for longer than the server takes.
# -noreset: by default the server resets each time its last client leaves,
# and a program connecting during that reset (a busy machine makes it long)
# is refused and ends saying it has no display.

# on_virtual_display <screen WxHxD> <command> [<argument> ...]: runs the
# command with DISPLAY set to a new virtual X server, then ends the server;
# returns the command's code (1 when the server did not start in ~30 s).
on_virtual_display() {
  local screen=$1; shift
  local dir xpid n="" rc
  dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.err" &
  xpid=$!
  for _ in $(seq 1 300); do
    n=$(cat "$dir/display" 2>/dev/null)
    [ -n "$n" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$n" ]; then
    echo "FAIL: the virtual X server did not start"; cat "$dir/xvfb.err"
    kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; rm -rf "$dir"
    return 1
  fi
  DISPLAY=":$n" "$@"
  rc=$?
  if [ "$rc" != 0 ] && [ "$rc" != 77 ]; then
    kill -0 "$xpid" 2>/dev/null && echo "(the virtual X server :$n was still running)" \
      || echo "(the virtual X server :$n had ended)"
    [ -s "$dir/xvfb.err" ] && tail -n 20 "$dir/xvfb.err"
  fi
  kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null
  rm -rf "$dir"
  return $rc
}

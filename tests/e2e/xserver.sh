# A virtual X server of the script's own, sourced by the end-to-end scripts.
# The server picks a free display number itself (-displayfd) and says which
# once it accepts connections, so scripts running side by side never race
# for a number, and nothing is waited for longer than the server takes.

# on_virtual_display <screen WxHxD> <command> [<argument> ...]: runs the
# command with DISPLAY set to a new virtual X server, then ends the server;
# returns the command's code (1 when the server did not start in ~30 s).
on_virtual_display() {
  local screen=$1; shift
  local dir xpid n="" rc
  dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.err" &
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
  kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null
  rm -rf "$dir"
  return $rc
}

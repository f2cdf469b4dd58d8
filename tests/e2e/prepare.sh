# The set-up of a keyboard-driven end-to-end script, sourced outside the
# virtual X server (xserver.sh) after prog, mkdata, sources and out are set (and need, the
# further tools the script uses, if any): the tools and the program are
# checked (a missing tool skips the test with code 77), $work is made (and
# removed at exit) with a data folder $data made by the data tool, and the
# shared steps (xwindows.sh, sheets.sh, and called.py, the caller's calls
# read from bcalled.dbf) are copied into $work for the script
# run inside ($work/inside.sh, run by run_inside). finish ends the script.
for tool in ${need:-} Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
[ -x "$prog" ] || { echo "FAIL: program missing: $prog"; exit 1; }
[ -x "$mkdata" ] || { echo "FAIL: data tool missing: $mkdata"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
"$mkdata" "$sources" "$data" >"$work/mkdata.log" 2>&1 || { echo "FAIL: data tool"; cat "$work/mkdata.log"; exit 1; }
mkdir -p "$out"
cp "$(dirname "${BASH_SOURCE[0]}")/xwindows.sh" "$(dirname "${BASH_SOURCE[0]}")/sheets.sh" \
  "$(dirname "${BASH_SOURCE[0]}")/called.py" "$work/"
. "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

# Runs $work/inside.sh under a virtual X server of its own (its screen
# $screen, 1280 x 1024 unless set) with prog, data, out, work and any further
# arguments; a failure shows the program's error output and ends the script
# with the inside script's code.
run_inside() {
  on_virtual_display "${screen:-1280x1024x24}" bash "$work/inside.sh" "$prog" "$data" "$out" "$work" "$@"
  local rc=$?
  if [ $rc -ne 0 ]; then
    grep -v XDG_RUNTIME "$work/prog.err" 2>/dev/null | head -20
    exit $rc
  fi
}
# The end of a script: nothing in the data folder's error log and each
# screenshot named made in $out; then PASS.
finish() {
  if [ -s "$data/RTERROR.LOG" ]; then echo "FAIL: errors logged"; cat "$data/RTERROR.LOG"; exit 1; fi
  local f
  for f in "$@"; do
    [ -s "$out/$f" ] || { echo "FAIL: no screenshot $f"; exit 1; }
  done
  echo "PASS"
}

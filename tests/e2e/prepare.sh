# The set-up of a keyboard-driven end-to-end script, sourced outside the
# virtual X server after prog, mkdata, sources and out are set: the tools and
# the program are checked (a missing tool skips the test with code 77), $work
# is made (and removed at exit) with a data folder $data made by the data
# tool, and xwindows.sh is copied into $work for the script run inside.
for tool in xvfb-run xauth xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
[ -x "$prog" ] || { echo "FAIL: program missing: $prog"; exit 1; }
[ -x "$mkdata" ] || { echo "FAIL: data tool missing: $mkdata"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
"$mkdata" "$sources" "$data" >"$work/mkdata.log" 2>&1 || { echo "FAIL: data tool"; cat "$work/mkdata.log"; exit 1; }
mkdir -p "$out"
cp "$(dirname "${BASH_SOURCE[0]}")/xwindows.sh" "$work/"

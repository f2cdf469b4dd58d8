#!/usr/bin/env bash
# startup.sh <program> <cvd_mkdata> <data sources> <output folder>
# Starts the program in a data folder made by the data tool, under a virtual
# X server of its own (xserver.sh), takes a screenshot of the root window
# once the main window shows, checks that it is not blank, then ends the
# program. The screenshot is kept in the output
# folder as e2e_startup.png.
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

for tool in Xvfb; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
[ -x "$prog" ] || { echo "FAIL: program missing: $prog"; exit 1; }
[ -x "$mkdata" ] || { echo "FAIL: data tool missing: $mkdata"; exit 1; }
if command -v import >/dev/null; then shot_tool=import
elif command -v xwd >/dev/null; then shot_tool=xwd
else echo "SKIP: no screenshot tool (import or xwd)"; exit 77; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
if ! "$mkdata" "$sources" "$data" >"$work/mkdata.log" 2>&1; then
  echo "FAIL: the data tool could not make a data folder"; cat "$work/mkdata.log"; exit 1
fi
mkdir -p "$out"
shot="$out/e2e_startup.png"
rm -f "$shot"

# Inside the virtual display: start the program in the data folder, wait,
# take the screenshot, check that the program still runs, end it.
cat >"$work/inside.sh" <<'INSIDE'
set -u
prog=$1 data=$2 shot=$3 tool=$4 work=$5
cd "$data" || exit 2
# The tests run with QT_QPA_PLATFORM=offscreen; here the program must draw
# on the virtual display.
env -u QT_QPA_PLATFORM "$prog" >"$work/prog.out" 2>"$work/prog.err" &
pid=$!
# Wait for the main window to show: a busy machine (tests run in parallel)
# can take far longer than an idle one, so poll instead of sleeping once.
alive=1
for _ in $(seq 1 60); do
  sleep 1
  kill -0 "$pid" 2>/dev/null || { alive=0; break; }
  if [ "$tool" = import ]; then
    import -window root "$shot" 2>/dev/null
  else
    xwd -root -silent >"$work/root.xwd" && convert "$work/root.xwd" "$shot"
  fi
  n=$(convert "$shot" -format %k info: 2>/dev/null || echo 0)
  [ "${n:-0}" -ge 8 ] && { sleep 2; break; }
done
if [ "$alive" = 1 ] && command -v xdotool >/dev/null; then
  # The main window is there, with its caption.
  xdotool search --onlyvisible --name '^Calloverdyne' >"$work/windows" 2>/dev/null
  [ -s "$work/windows" ] || echo "no main window" >"$work/nowindow"
fi
if [ "$alive" = 1 ]; then
  if [ "$tool" = import ]; then
    import -window root "$shot"
  else
    xwd -root -silent >"$work/root.xwd" && convert "$work/root.xwd" "$shot"
  fi
fi
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ "$alive" = 1 ] || { echo "FAIL: the program ended by itself"; cat "$work/prog.err"; exit 3; }
[ ! -e "$work/nowindow" ] || { echo "FAIL: no visible window with the caption Calloverdyne"; exit 4; }
exit 0
INSIDE
. "$(dirname "$0")/xserver.sh"
on_virtual_display 1280x900x24 bash "$work/inside.sh" "$prog" "$data" "$shot" "$shot_tool" "$work"
rc=$?
[ $rc -eq 0 ] || exit $rc
[ -s "$shot" ] || { echo "FAIL: no screenshot"; exit 1; }

# A blank screen has one colour; the main window, its menu bar and the
# start-up picture give many.
colours=$(convert "$shot" -format %k info:)
echo "screenshot: $shot ($colours colours)"
if [ "${colours:-0}" -lt 8 ]; then
  echo "FAIL: the screenshot is blank"; exit 1
fi
# The start went without an error: nothing in the error log, the delivered
# tables in place, the recent selections built in the data folder.
if [ -s "$data/RTERROR.LOG" ]; then
  echo "FAIL: errors at start-up"; cat "$data/RTERROR.LOG"; exit 1
fi
for f in formats.dbf layout.dbf layout.dbt bsets.dbf sysset.dbf last5.ntx; do
  [ -f "$data/$f" ] || { echo "FAIL: $f missing from the data folder"; exit 1; }
done
echo "PASS"

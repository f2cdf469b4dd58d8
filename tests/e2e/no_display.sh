#!/usr/bin/env bash
# no_display.sh <program>
# Without any display the program writes one plain line to the error stream
# and ends with code 1 (no crash, no core dump, nothing written in the folder).
set -u
prog=$1
[ -x "$prog" ] || { echo "FAIL: program missing: $prog"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work" "$prog" >"$work/out" 2>"$work/err"
rc=$?
echo "exit code $rc"; cat "$work/err"
[ "$rc" -eq 1 ] || { echo "FAIL: exit code $rc, not 1"; exit 1; }
[ ! -s "$work/out" ] || { echo "FAIL: output on stdout"; exit 1; }
lines=$(wc -l <"$work/err")
[ "$lines" -eq 1 ] || { echo "FAIL: $lines lines on stderr, not 1"; exit 1; }
grep -qi "display" "$work/err" || { echo "FAIL: the line does not speak of a display"; exit 1; }
left=$(ls -A "$work" | grep -v -x -e out -e err | wc -l)
[ "$left" -eq 0 ] || { echo "FAIL: files written in the folder"; ls -A "$work"; exit 1; }
echo "PASS"

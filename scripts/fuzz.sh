#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly on its seeds.
# The targets run side by side, CVD_JOBS at a time (every core by default):
# each still fuzzes for its full time.
#   fuzz.sh [build|run]   only build them, or only run those built (both by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
seconds=${CVD_FUZZ_SECONDS:-20}
jobs=${CVD_JOBS:-$(nproc)}
step=${1:-all}
if [ "$step" != "run" ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCVD_FUZZ=ON -DCVD_PCH=ON -DCVD_UNITY=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-fuzz -j "$jobs" --target cvd_fuzz_all
fi
[ "$step" = "build" ] && exit 0
shopt -s nullglob
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
# Runs one target in a folder of its own; its log and exit code are left in
# $runs/<name>.log and $runs/<name>.rc.
fuzz_one() {
  local f=$1 name=$2 work
  work="$runs/$name.work"
  mkdir "$work"
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  local rc=0
  # A sanitizer report ends the target (the build also compiles every check
  # as unrecoverable): the run fails on it.
  (cd "$work" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
      UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" "$here/$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=0 "$work" "${seeds[@]/#/$here/}" >"$runs/$name.log" 2>&1) || rc=$?
  echo "$rc" >"$runs/$name.rc"
  rm -rf "$work"
}
names=()
for f in build-fuzz/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=${f##*/fuzz_}
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzz $name for ${seconds}s"
  fuzz_one "$f" "$name" &
done
wait
status=0
for name in "${names[@]}"; do
  rc=$(cat "$runs/$name.rc" 2>/dev/null || echo missing)
  if [ "$rc" != "0" ]; then
    echo "fuzz $name FAILED"; tail -n 40 "$runs/$name.log"; status=1
  fi
done
exit $status

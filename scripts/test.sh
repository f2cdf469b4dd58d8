#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/deps.sh
# CVD_JOBS: how many compiles and tests run at once (every core by default).
jobs=${CVD_JOBS:-$(nproc)}
export CVD_JOBS=$jobs
# Precompiled headers: a build from scratch parses the common headers once.
# The module libraries are compiled several sources to a unit (CVD_UNITY).
# The test programs keep line tables only in their debug information: their
# backtraces name files and lines, and they compile faster.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCVD_PCH=ON -DCVD_UNITY=ON -DCVD_TEST_DEBUG_LINES=ON
cmake --build build -j "$jobs"
export QT_QPA_PLATFORM=offscreen
fuzz=1
[ "${CVD_SKIP_FUZZ:-0}" = "1" ] && fuzz=0
# The fuzz targets are built (at a lower priority) while the tests run: the
# tests leave cores idle, above all while their end-to-end scripts wait on
# the program.
if [ $fuzz = 1 ]; then
  fuzzlog=$(mktemp)
  trap 'rm -f "$fuzzlog"' EXIT
  nice -n 10 bash scripts/fuzz.sh build >"$fuzzlog" 2>&1 &
  fuzzbuild=$!
fi
# The tests run in two lanes side by side: the unit tests and the layering
# checks $jobs at a time (each takes a slot of "cores"), and the end-to-end
# scripts, which mostly wait on the program, each under a virtual X server of
# its own, up to CVD_E2E_JOBS at a time (a slot of "displays"; $jobs by
# default, at least 2).
displays=${CVD_E2E_JOBS:-$((jobs > 2 ? jobs : 2))}
resources=$(mktemp)
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}], "displays": [{"id": "0", "slots": %d}]}]}\n' \
  "$jobs" "$displays" >"$resources"
status=0
ctest --test-dir build --output-on-failure -j "$((jobs + displays))" --resource-spec-file "$resources" \
  --timeout 600 || status=$?
rm -f "$resources"
if [ $fuzz = 1 ]; then
  built=0
  wait $fuzzbuild || built=$?
  cat "$fuzzlog"
  if [ $built != 0 ]; then
    echo "The fuzz targets did not build"; exit 1
  fi
  if [ $status = 0 ]; then
    bash scripts/fuzz.sh run
  fi
fi
exit $status

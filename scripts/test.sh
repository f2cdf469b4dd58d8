#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
export QT_QPA_PLATFORM=offscreen
# A test that runs out of time is run again, twice at most: SANE's test
# backend, which the scanning tests drive, can deadlock in its cancel.
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 --repeat after-timeout:3
if [ "${CVD_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh
fi

#!/usr/bin/env bash
# Installs what is missing, builds, makes a data folder under the user's home
# when there is none (an existing one is never overwritten) and starts the
# program in it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Calloverdyne needs a graphical display (DISPLAY is not set)." >&2
  exit 1
fi
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# CVD_JOBS: how many compiles run at once (every core by default).
cmake --build build -j "${CVD_JOBS:-$(nproc)}" --target calloverdyne cvd_mkdata
datadir=${CALLOVERDYNE_HOME:-$HOME/Calloverdyne}
if [ ! -e "$datadir" ]; then
  echo "Making a new data folder in $datadir"
  # Made beside its place and then renamed, so that a failed run leaves no
  # half-made folder that the next run would take for a real one.
  tmp="$datadir.new.$$"
  rm -rf "$tmp"
  if ! build/tools/mkdata/cvd_mkdata "$here/data" "$tmp"; then
    rm -rf "$tmp"
    echo "Could not make the data folder $datadir" >&2
    exit 1
  fi
  mv "$tmp" "$datadir"
fi
cd "$datadir"
exec "$here/build/src/app/calloverdyne"

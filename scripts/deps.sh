#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Quick when everything is present: only missing packages are installed.
set -euo pipefail
pkgs=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-image-formats-plugins libqt6printsupport6
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev lld
  libsane-dev sane-utils
  python3-dbf libdbd-xbase-perl
  xvfb xauth poppler-utils file imagemagick xdotool openbox
  fonts-liberation fonts-dejavu-core
  xdg-utils
  unrtf
  cups-daemon cups-client printer-driver-cups-pdf python3-reportlab libcairo2-dev
)
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Builds gribolin.scr and the Windows tests with the MinGW-w64 cross compiler
# and runs them under Wine on a virtual X display (the "windows" preset).
# Installs what is missing with apt-get first; safe to run again.  When the
# Linux program has been built (build/linux/gribolin), the Windows trace is
# compared with its trace.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build
  g++-mingw-w64-i686-posix googletest
  wine wine32
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick procps
  # The 32-bit Wine sees more than one monitor only through the 32-bit RandR
  # library; the two-monitor test runs on Xorg's dummy driver.
  libxrandr2:i386 xserver-xorg-core xserver-xorg-video-dummy
)
bash scripts/install-packages.sh "${packages[@]}"

linux_program=""
if [ -x build/linux/gribolin ]; then linux_program=$PWD/build/linux/gribolin; fi
jobs=$(nproc)

cmake --preset windows -DGRIBOLIN_LINUX_PROGRAM="$linux_program" >/dev/null
# Ninja's --quiet keeps the progress lines out; warnings and errors still show.
cmake --build --preset windows -j "$jobs" -- --quiet
ctest --preset windows -j "$jobs"

#!/usr/bin/env bash
# Builds everything (Linux and Windows) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh $(cat scripts/linux-packages.txt)
jobs=$(nproc)
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --preset linux -j "$jobs"
# The saver's own code once more under AddressSanitizer and UBSan, and a
# short run of each fuzzer.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
# The Linux program itself under AddressSanitizer, where Qt takes paths of
# its own: X servers of other colour depths, and no display at all.
cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan -j "$jobs"
ctest --preset linux-asan -j "$jobs"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"
if [ -f scripts/test-windows.sh ]; then bash scripts/test-windows.sh; fi

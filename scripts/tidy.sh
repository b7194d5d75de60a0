#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the root) over the saver's own code and the
# helpers it shares with the platform layer: every file under src/ in the
# compile database except the backends and the preview tool, several files at
# once.  Any finding fails.
#   bash scripts/tidy.sh [BUILD_DIR]     (default build/linux, made by
#                                         cmake --preset linux)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy.sh: no $build/compile_commands.json; configure first (cmake --preset linux)" >&2
  exit 2
fi
src=$(pwd)/src/
mapfile -t files < <(grep -o '"file": "[^"]*"' "$build/compile_commands.json" | sed 's/"file": "\(.*\)"/\1/' |
  grep -F "$src" | grep -v -e '/src/backends/qt/' -e '/src/backends/win32/' -e '/src/preview/' | sort -u)
if [ "${#files[@]}" -eq 0 ]; then
  echo "tidy.sh: no file of the saver's code in $build/compile_commands.json" >&2
  exit 2
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 2 -P "${JOBS:-6}" clang-tidy -p "$build" --quiet 2> >(grep -v -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed' -e '^Use -header-filter' >&2)
echo "tidy.sh: ${#files[@]} files without findings"

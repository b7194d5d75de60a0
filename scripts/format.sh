#!/usr/bin/env bash
# Formats every C++ file of the tree with clang-format (.clang-format at the
# root, and assets/.clang-format for the picture generator).
#   bash scripts/format.sh          rewrites the files in place
#   bash scripts/format.sh --check  changes nothing; fails and shows where a
#                                   file differs from its formatted form
set -euo pipefail
cd "$(dirname "$0")/.."

files=()
# The source folders only, found without git: a newcomer's machine may have
# the tree without it.
while IFS= read -r f; do files+=("$f"); done < <(find src tests bench fuzz assets -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ "${#files[@]}" -eq 0 ]; then
  echo "format.sh: no C++ files found under src, tests, bench, fuzz and assets" >&2
  exit 2
fi

if [ "${1:-}" = "--check" ]; then
  # Parallel over files, a few at a time; --Werror makes each difference an error.
  printf '%s\0' "${files[@]}" | xargs -0 -n 8 -P "${JOBS:-6}" clang-format --dry-run --Werror
  echo "format.sh: ${#files[@]} files formatted as the tree's style asks"
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 8 -P "${JOBS:-6}" clang-format -i
fi

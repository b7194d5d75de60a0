# Shared by the program's end-to-end tests: a scratch folder, checks that
# count failures, and a summary line at the end.
set -u
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
checks=0

check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# The trace up to (not including) the first timer event: ticks come from the
# clock, so only this part is the same on every run.
until_first_tick() { sed '/^event Timer1 /,$d' "$1"; }

finish() {
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}

#!/usr/bin/env bash
# The direction of dependencies in the saver's code, checked on its includes:
# backends -> start-up -> scene and settings -> the run's shared state -> the
# platform interface and its helpers.  Nothing may include against that
# direction, and the saver's own code includes no backend, toolkit or system
# window header.  Usage: check_includes.sh SOURCE_FOLDER (the tree's src/).
set -u
src=${1:?usage: check_includes.sh SOURCE_FOLDER}
violations=0

# forbid FOLDER_GLOB WHY PATTERN: no file of the folders includes a header
# whose include text matches the extended regular expression PATTERN.
forbid() {
  local folders=$1 why=$2 pattern=$3 found
  # shellcheck disable=SC2086  # the folder list is meant to be split
  found=$(cd "$src" && grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" \
            $folders 2>/dev/null)
  if [ -n "$found" ]; then
    echo "FAILED: $why:"
    echo "$found" | sed 's/^/  /'
    violations=$((violations + 1))
  fi
}

saver="run/*.h run/*.cpp scene/*.h scene/*.cpp settings/*.h settings/*.cpp startup/*.h startup/*.cpp"
helpers="platform/*.h platform/*.cpp"

forbid "$saver" "the saver's code includes a backend" "backends/"
forbid "$saver $helpers" "the saver's code includes a toolkit or system window header" \
  "Q[A-Za-z]+|windows\.h|X11/|xcb/|wayland"
forbid "run/*.h run/*.cpp scene/*.h scene/*.cpp settings/*.h settings/*.cpp" \
  "the scene, the settings or the run's shared state include start-up" "startup/"
forbid "run/*.h run/*.cpp settings/*.h settings/*.cpp" "the run's shared state or the settings include the scene" \
  "scene/"
forbid "run/*.h run/*.cpp scene/*.h scene/*.cpp" "the run's shared state or the scene include the settings" \
  "settings/"
forbid "$helpers" "the platform's shared helpers include the saver's code" "(run|scene|settings|startup)/"

# A folder that vanished or was renamed would make every rule above pass.
for folder in run scene settings startup backends/qt; do
  if [ ! -d "$src/$folder" ]; then
    echo "FAILED: $src/$folder is missing: the rules name folders that exist"
    violations=$((violations + 1))
  fi
done

if [ "$violations" -eq 0 ]; then echo "ok: includes point one way"; fi
[ "$violations" -eq 0 ]

#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb), and ends the server after.
#   on-xvfb.sh WIDTHxHEIGHT COMMAND...
set -u
size=$1
shift
source "$(dirname "$0")/xvfb.sh"
xvfb_start "${size}x24" || exit 1
trap 'xvfb_stop' EXIT
export DISPLAY=$xvfb_display
"$@"

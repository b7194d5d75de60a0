#!/usr/bin/env bash
# gribolin.scr carries the manifest Windows starts it with, and the system
# reads it: per-monitor DPI awareness (version 2, with the older systems'
# fallback), common controls 6, and the systems from Windows 7 to 11.
source "$(dirname "$0")/lib.sh" "$@"
"$here/wine-run.sh" "$prefix" "$helper" manifest "$(windows_path "$scr")" >"$scratch/manifest" 2>"$scratch/err"
status=$?
check "the manifest is there and the system reads it (status $status: $(cat "$scratch/err"))" test "$status" = 0

# What it must say, each as one line of the XML.
declare -A says=(
  ["per-monitor awareness, version 2 first"]='<dpiAwareness [^>]*>PerMonitorV2, PerMonitor</dpiAwareness>'
  ["the fallback Windows 7, 8 and 8.1 read"]='<dpiAware [^>]*>true/pm</dpiAware>'
  ["common controls 6"]='name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
  ["Windows 7"]='<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>'
  ["Windows 8"]='<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>'
  ["Windows 8.1"]='<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>'
  ["Windows 10 and 11"]='<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'
)
for what in "${!says[@]}"; do
  check "it declares $what" grep -q -- "${says[$what]}" "$scratch/manifest"
done
# A program that asks for an execution level loses the file virtualisation
# that lets a standard user's settings go to c:\windows\gribolin.ini.
check "it asks for no execution level" test -z "$(grep "<requestedExecutionLevel" "$scratch/manifest")"
finish

#!/usr/bin/env bash
# The bridge of the LibreOffice host (`tarvix-host --bridge`): "connect-saved" then "list" with
# 20 000 keys in VB.INI against 2 000, in the same run. Target: at most 12 times, which a bridge
# that reads the file once per command meets and one that reads it again for every key does not.
set -euo pipefail
build=$(realpath "${1:-build}")
target=12
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
unset WINDIR DISPLAY WAYLAND_DISPLAY
dbus-run-session -- "$build/bench/host_bridge_bench" vbini "$build/app/tarvix-host" "$work" \
  2000 20000 >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
awk -v target="$target" '
  { value[$1] = $2 }
  END {
    few = value["vbini_us_2000"]; many = value["vbini_us_20000"]; ratio = many / few
    printf "connect-saved + list,  2000 keys  %10.1f us\n", few
    printf "connect-saved + list, 20000 keys  %10.1f us  %5.2f x (target <= %d): %s\n", many,
      ratio, target, ratio <= target ? "met" : "MISSED"
    exit ratio <= target ? 0 : 1
  }' "$work/out"

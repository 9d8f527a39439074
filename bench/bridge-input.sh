#!/usr/bin/env bash
# The bridge of the LibreOffice host (`tarvix-host --bridge`) fed 32 MiB without a line end, then
# the line's end and "list", until it has listed, against `cat` reading the same bytes from a pipe
# into /dev/null, in the same run. Target: at most 3 times.
set -euo pipefail
build=$(realpath "${1:-build}")
target=3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
unset WINDIR DISPLAY WAYLAND_DISPLAY
dbus-run-session -- "$build/bench/host_bridge_bench" input "$build/app/tarvix-host" \
  $((32 << 20)) >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
awk -v target="$target" '
  { value[$1] = $2 }
  END {
    cat = value["cat_input_us"]; bridge = value["bridge_input_us"]; ratio = bridge / cat
    printf "cat, 32 MiB through a pipe           %10.1f us\n", cat
    printf "bridge, 32 MiB without end + list    %10.1f us  %5.2f x (target <= %d): %s\n", bridge,
      ratio, target, ratio <= target ? "met" : "MISSED"
    exit ratio <= target ? 0 : 1
  }' "$work/out"

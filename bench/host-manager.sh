#!/usr/bin/env bash
# The reference host's Add-In Manager, from the menu until its list has painted, with 20 000 keys
# in VB.INI against 200 (target <= 10 times, which a list built at once and laid out once meets).
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No description of the machine's takes part; the user's folder is empty.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/system"
export QT_QPA_PLATFORM=offscreen
unset WINDIR DISPLAY WAYLAND_DISPLAY
dbus-run-session -- "$build/bench/host_manager_bench" "$work" 200 20000 >"$work/out" \
  2>"$work/err" || { cat "$work/err" >&2; exit 1; }
awk '
  { value[$1] = $2 }
  END {
    b = value["manager_us_200"]; m = value["manager_us_20000"]; r = m / b
    printf "%-38s %10.1f us\n", "Add-In Manager,   200 keys", b
    printf "%-38s %10.1f us  %5.2f x (target <= 10): %s\n", "Add-In Manager, 20000 keys", m, r,
      r <= 10 ? "met" : "MISSED"
    exit r <= 10 ? 0 : 1
  }' "$work/out"

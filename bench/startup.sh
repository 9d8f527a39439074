#!/usr/bin/env bash
# Times `tarvix` started on its own, with VB.INI already naming it, against a program that links
# the same libraries and returns at once. Target: at most 1.3 times the baseline. Medians, because
# a shared machine's outliers would otherwise decide the mean.
set -euo pipefail
build=$(realpath "${1:-build}")
target=1.3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINDIR="$work"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
"$build/app/tarvix"
grep -q '^TarvixTool.TVXClass=0' "$WINDIR/VB.INI"

hyperfine -N --warmup 50 --runs 1000 --export-json "$work/times.json" \
  -n tarvix "$build/app/tarvix" -n baseline "$build/bench/startup_baseline" >/dev/null 2>&1
jq -r --argjson target "$target" '
  (.results | map({(.command): .median}) | add) as $median
  | ($median.tarvix / $median.baseline) as $ratio
  | "tarvix    median \($median.tarvix * 1e6 | floor) us",
    "baseline  median \($median.baseline * 1e6 | floor) us",
    "ratio     \($ratio * 100 | round / 100) (target <= \($target)): \(if $ratio <= $target then "met" else "MISSED" end)",
    (if $ratio <= $target then empty else error("over target") end)
' "$work/times.json"

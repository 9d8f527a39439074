#!/usr/bin/env bash
# Reading and updating VB.INI from 1 KiB to 64 MiB: the cost per byte must not grow with the size.
# Target: the cost per byte at 64 MiB at most 1.5 times that at 1 MiB (a cost that grew with the
# square of the size would make it 64 times); below 1 MiB the fixed cost of the syncs dominates.
set -euo pipefail
build=$(realpath "${1:-build}")
target=1.5
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bench/profile_scaling_bench" --benchmark_min_time=0.5 --benchmark_out="$out" \
  --benchmark_out_format=json >/dev/null 2>&1
jq -r --argjson target "$target" '
  [.benchmarks[] | select(.run_type == "iteration")
   | {size: (.name | split("/")[1] | tonumber), ns: (.real_time * 1000)}] as $runs
  | ($runs | map({(.size | tostring): (.ns / .size)}) | add) as $perByte
  | ($perByte["67108864"] / $perByte["1048576"]) as $ratio
  | ($runs[] | "\(.size / 1024 | tostring | (" " * (6 - length)) + .) KiB  \(.ns / 1000 | floor) us  \(.ns / .size * 100 | round / 100) ns/byte"),
    "per-byte cost, 64 MiB / 1 MiB: \($ratio * 100 | round / 100) (target <= \($target)): \(if $ratio <= $target then "met" else "MISSED" end)",
    (if $ratio <= $target then empty else error("over target") end)
' "$out"

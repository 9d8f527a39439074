#!/usr/bin/env bash
# Time from process start to the builder's first paint, and peak memory, against a plain QDialog
# of the same size with as many controls, measured alternately in the same run on a private
# Xvfb display. Targets: at most 1.25 times the baseline's time, at most its memory + 8 MiB.
set -euo pipefail
build=$(realpath "${1:-build}")
bench="$build/bench/tarvix_startup_bench"
runs=${RUNS:-15}

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
read -r -t 30 display <&"$displayfd"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb

measure() {  # kind -> "milliseconds kibibytes"
  "$bench" "$1" "$(date +%s%N)" 2>/dev/null
}

# One warm-up each, so both find the libraries and fonts in the page cache.
measure builder >/dev/null
measure baseline >/dev/null
builder_ms=() baseline_ms=() builder_kib=() baseline_kib=()
for ((i = 0; i < runs; i++)); do
  read -r ms kib < <(measure builder)
  builder_ms+=("$ms") builder_kib+=("$kib")
  read -r ms kib < <(measure baseline)
  baseline_ms+=("$ms") baseline_kib+=("$kib")
done

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
bt=$(median "${builder_ms[@]}") st=$(median "${baseline_ms[@]}")
bm=$(median "${builder_kib[@]}") sm=$(median "${baseline_kib[@]}")
awk -v bt="$bt" -v st="$st" -v bm="$bm" -v sm="$sm" -v runs="$runs" 'BEGIN {
  ratio = bt / st; extra = (bm - sm) / 1024
  printf "runs: %d each, medians\n", runs
  printf "first paint: builder %.1f ms, baseline %.1f ms, ratio %.2fx (target <= 1.25x) %s\n",
         bt, st, ratio, ratio <= 1.25 ? "OK" : "MISSED"
  printf "peak memory: builder %.1f MiB, baseline %.1f MiB, extra %+.1f MiB (target <= +8 MiB) %s\n",
         bm / 1024, sm / 1024, extra, extra <= 8 ? "OK" : "MISSED"
  exit (ratio <= 1.25 && extra <= 8) ? 0 : 1 }'

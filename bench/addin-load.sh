#!/usr/bin/env bash
# The add-in under load, against baselines in the same run:
#   releasing 20 000 objects of one leaving client, per object, against 20 000 objects that
#   leave 200 to a client (target <= 2);
#   another client's CreateInstance + Release while 8 calls wait on a hung host, against the
#   same round trip with no host hanging (target <= 3).
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TARVIX="$build/app/tarvix" QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"
# Room for the benchmark's 20 000 objects, and hung calls that outlast the measurement.
export TARVIX_OBJECTS_PER_CLIENT=30000 TARVIX_HOST_CALL_TIMEOUT_MS=120000
unset WINDIR DISPLAY WAYLAND_DISPLAY
dbus-run-session -- "$build/bench/addin_load_bench" >"$work/out" 2>"$work/err" ||
  { cat "$work/err" >&2; exit 1; }
awk '
  { value[$1] = $2 }
  END {
    few = value["release_per_object_us_200"]; many = value["release_per_object_us_20000"]
    idle = value["round_trip_us_idle"]; hung = value["round_trip_us_hung"]
    release = many / few; busy = hung / idle
    printf "Release per object, 200 a client    %8.2f us\n", few
    printf "Release per object, 20000 a client  %8.2f us  %5.2f x (target <= 2): %s\n", many,
      release, release <= 2 ? "met" : "MISSED"
    printf "CreateInstance+Release, idle        %8.1f us\n", idle
    printf "CreateInstance+Release, 8 hung      %8.1f us  %5.2f x (target <= 3): %s\n", hung,
      busy, busy <= 3 ? "met" : "MISSED"
    if (value["hung_calls_waited_throughout"] != 1) print "the hung calls ended early: MISSED"
    exit (release <= 2 && busy <= 3 && value["hung_calls_waited_throughout"] == 1) ? 0 : 1
  }' "$work/out"

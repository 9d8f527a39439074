#!/usr/bin/env bash
# The bridge of the LibreOffice host (`tarvix-host --bridge`), each against its baseline in the
# same run:
#   "connect-saved" then "list" with 20 000 keys in VB.INI against 2 000 (target <= 12 times,
#   which a bridge that reads the file once per command meets and one that reads it again for
#   every key does not);
#   32 MiB without a line end, then the line's end and "list", until it has listed, against `cat`
#   reading the same bytes from a pipe into /dev/null (target <= 3 times).
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
unset WINDIR DISPLAY WAYLAND_DISPLAY

# run <mode> <arguments...>: the benchmark program's "name value" lines, on a bus of its own.
run() {
  local mode=$1
  shift
  dbus-run-session -- "$build/bench/host_bridge_bench" "$mode" "$build/app/tarvix-host" "$@" \
    >"$work/$mode" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
}
run vbini "$work" 2000 20000
run input $((32 << 20))

# ratio <file> <baseline> <measured> <label of the baseline> <label> <target>
ratio() {
  awk -v base="$2" -v measured="$3" -v baseLabel="$4" -v label="$5" -v target="$6" '
    { value[$1] = $2 }
    END {
      b = value[base]; m = value[measured]; r = m / b
      printf "%-38s %10.1f us\n", baseLabel, b
      printf "%-38s %10.1f us  %5.2f x (target <= %d): %s\n", label, m, r, target,
        r <= target ? "met" : "MISSED"
      exit r <= target ? 0 : 1
    }' "$1"
}
status=0
ratio "$work/vbini" vbini_us_2000 vbini_us_20000 "connect-saved + list,  2000 keys" \
  "connect-saved + list, 20000 keys" 12 || status=1
ratio "$work/input" cat_input_us bridge_input_us "cat, 32 MiB through a pipe" \
  "bridge, 32 MiB without end + list" 3 || status=1
exit $status

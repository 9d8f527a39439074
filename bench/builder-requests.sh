#!/usr/bin/env bash
# The builder's memory under three show requests full of settings it does not know: 200 000 (far
# over what a request may carry, so refused) and 30 000 (just under, so taken and dropped). The
# memory the second and third requests add on top of the first must be nothing: target, the
# growth after three requests at most that after the first.
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"
unset WINDIR DISPLAY WAYLAND_DISPLAY
status=0
for keys in 200000 30000; do
  dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/builder_requests_bench.py" \
    "$build/app/tarvix" "$keys" >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  awk -v keys="$keys" '
    { kib[$1] = $2 }
    END {
      first = kib["request1"] - kib["before"]; third = kib["request3"] - kib["before"]
      ratio = first > 0 ? third / first : (third <= 0 ? 1 : 99)
      printf "%6d unknown keys: before %d KiB, +%d after one request, +%d after three: %.2f x (target <= 1): %s\n",
        keys, kib["before"], first, third, ratio, ratio <= 1 ? "met" : "MISSED"
      exit ratio <= 1 ? 0 : 1
    }' "$work/out" || status=1
  grep "^ms" "$work/err" | sed "s/^/    /"
done
exit $status

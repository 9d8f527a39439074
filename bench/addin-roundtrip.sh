#!/usr/bin/env bash
# AfterClick (builder already open) and ConnectAddIn round trips from a host, each against
# org.freedesktop.DBus.Peer.Ping to the same tarvix process in the same run.
# The host answers the Dialect property, so ConnectAddIn makes all five of its host calls.
# Targets: AfterClick at most 2 times Ping, ConnectAddIn at most 10 times Ping.
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
exec 3> "$work/display"
Xvfb -displayfd 3 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config"
export TARVIX="$build/app/tarvix"
unset WINDIR
dbus-run-session -- "$build/bench/addin_roundtrip_bench" --benchmark_out="$work/out.json" \
  --benchmark_out_format=json >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
python3 - "$work/out.json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
ping = runs["BM_Ping"]
print(f"Ping         {ping:8.1f} us")
failed = False
for name, label, target in (("BM_AfterClick", "AfterClick", 2), ("BM_ConnectAddIn", "ConnectAddIn", 10)):
    ratio = runs[name] / ping
    met = ratio <= target
    failed |= not met
    print(f"{label:12} {runs[name]:8.1f} us  {ratio:5.2f} x Ping (target <= {target}): "
          f"{'met' if met else 'MISSED'}")
sys.exit(1 if failed else 0)
PY

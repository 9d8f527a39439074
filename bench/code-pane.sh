#!/usr/bin/env bash
# The click on a call in a host's code pane until the builder shows the call's settings, against
# the click until the builder's first paint in code without a call, on a private Xvfb display and
# session bus (see CodePaneBench.cpp). Target: at most 1.5 times.
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r -t 30 display <&"$displayfd"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config"
unset WINDIR
dbus-run-session -- "$build/bench/code_pane_bench" "${ROUNDS:-30}" 2>"$work/err" ||
  { cat "$work/err" >&2; exit 1; }

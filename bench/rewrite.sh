#!/usr/bin/env bash
# tarvix-statement --rewrite --all on a module of 10 MiB against the same on one of 100 KiB, both
# generated afresh: the work must grow with the module, so 102 times the text may take at most
# 120 times as long.
set -uo pipefail
build=$1
here=$(dirname "$0")
modules=$(mktemp -d)
trap 'rm -rf "$modules"' EXIT
"$here/rewrite_module.py" $((10 * 1024 * 1024)) >"$modules/large.bas" &&
  "$here/rewrite_module.py" $((100 * 1024)) >"$modules/small.bas" || exit 1
tool="$build/app/tarvix-statement --rewrite"
"$here/compare-processes.py" 120 rewrite-10MiB "$tool $modules/large.bas --all -i question" \
  rewrite-100KiB "$tool $modules/small.bas --all -i question" 30

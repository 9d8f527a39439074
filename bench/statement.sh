#!/usr/bin/env bash
# The generator against memcpy, --max-line at two sizes against each other, reading a call
# against writing it, and the tarvix-statement process against "hello world".
set -uo pipefail
build=$1
here=$(dirname "$0")
status=0
"$build/bench/statement_bench" --benchmark_min_time=0.2 || status=1
"$build/bench/continuation_bench" || status=1
"$build/bench/call_reader_bench" || status=1
"$here/compare-processes.py" 1.5 tarvix-statement "$build/app/tarvix-statement" \
  hello "$build/bench/hello" || status=1
exit $status

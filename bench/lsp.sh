#!/usr/bin/env bash
# tarvix-lsp through pipes: start to initialize's answer against tarvix-statement --version, and
# a code action and a change's diagnostics in a 10 000-line module against a 10-line one.
set -uo pipefail
build=$1
"$build/bench/lsp_bench" "$build/app/tarvix-statement" "$build/app/tarvix-lsp"

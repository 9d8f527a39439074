#!/usr/bin/env bash
# The Basic IDE of LibreOffice as a host of the add-in, against its baselines in the same run
# (see libreoffice_host_bench.py); as an ordinary user with its own office, display and bus.
set -euo pipefail
build=$(realpath "${1:-build}")
here=$(dirname "$0")
TARVIX_TEST_EXTRA_PROGRAMS="bench/addin_paint_bench bench/host_click_bench bench/tarvix_startup_bench" \
  "$here/../tests/libreoffice/run-as-user.sh" "$build" "$here/libreoffice_host_bench.py"

#!/usr/bin/env bash
# Runs neovim_client_test.lua in a headless Neovim with nothing of the user's: no config, no
# shada, and its state and cache in a folder of its own, removed after.
# Usage: run-neovim-test.sh TARVIX-LSP TARVIX-STATEMENT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TARVIX_LSP=$1 TARVIX_STATEMENT=$2 TARVIX_WORK=$work
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state \
  XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work
# No display and no bus: the builder's actions are left out, and all else must work.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
timeout 120 nvim --headless -u NONE -i NONE -n -c "luafile $here/neovim_client_test.lua" </dev/null

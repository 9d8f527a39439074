#!/usr/bin/env bash
# Runs the LibreOffice tests as an ordinary user: unopkg refuses a per-user install as root, and
# the checkout may lie where only root can enter, so the programs under test are copied into a
# folder of the test's own, which also holds that user's home, profile and VB.INI, and is where
# everything runs from (unopkg's script goes back to the folder it was started in).
# Usage: run-as-user.sh <build dir> <script> [its arguments...]
# The script's folder and this one give the Python files; $TARVIX_TEST_EXTRA_PROGRAMS names more
# programs of the build (relative to it) that the script runs.
set -euo pipefail
build=$(realpath "$1")
script=$(realpath "$2")
shift 2

work=$(mktemp -d /tmp/tarvix-lo.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tests"
cp "$build/app/tarvix" "$build/app/tarvixtl.hlp" "$build/app/tarvix-host" "$work/bin/"
cp "$build/libreoffice/tarvix.oxt" "$work/"
# The data files as an install puts them into the system's data folder.
cp -r "$build/share" "$work/share"
cp "$(dirname "$0")"/*.py "$work/tests/"
cp -n "$(dirname "$script")"/*.py "$work/tests/"
for program in ${TARVIX_TEST_EXTRA_PROGRAMS:-}; do
  cp "$build/$program" "$work/bin/"
done
chmod -R a+rX "$work"

export TARVIX_TEST_PROGRAMS="$work/bin" TARVIX_TEST_OXT="$work/tarvix.oxt"
export TARVIX_TEST_SHARE="$work/share"
cd "$work"
if ((EUID == 0)); then
  home="$work/home"
  mkdir -p "$home"
  chown -R nobody:nogroup "$work"
  setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
    env HOME="$home" USER=nobody LOGNAME=nobody TMPDIR="$work" \
    /usr/bin/python3 "$work/tests/$(basename "$script")" "$@"
else
  mkdir -p "$work/home"
  HOME="$work/home" TMPDIR="$work" /usr/bin/python3 "$work/tests/$(basename "$script")" "$@"
fi

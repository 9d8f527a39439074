#!/usr/bin/python3
"""Runs `tarvix-host --bridge` ($TARVIX_TEST_BRIDGE) as the extension's host, with the arguments
that the extension gives $TARVIX_HOST, and writes every line of their pipe to the file
$TARVIX_TEST_BRIDGE_LOG as it passes, "in" before what the extension sends and "out" before what
the bridge sends, so that a test sees when the extension has answered the add-in's calls."""

import os
import subprocess
import sys
import threading

log = open(os.environ["TARVIX_TEST_BRIDGE_LOG"], "ab", buffering=0)
logging = threading.Lock()
bridge = subprocess.Popen([os.environ["TARVIX_TEST_BRIDGE"], *sys.argv[1:]],
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE)


def note(way, line):
    with logging:
        log.write(way + b"\t" + line)


def to_the_extension():
    for line in iter(bridge.stdout.readline, b""):
        # Passed on first, so that the log never shows a line before the extension could have it.
        os.write(1, line)
        note(b"out", line)


relay = threading.Thread(target=to_the_extension)
relay.start()
for line in iter(sys.stdin.buffer.readline, b""):
    bridge.stdin.write(line)
    bridge.stdin.flush()
    note(b"in", line)
# The end of the input is LibreOffice's end, and the bridge's "bye" the last line it writes.
bridge.stdin.close()
relay.join()
sys.exit(bridge.wait())

#!/usr/bin/python3
"""Stands in for `tarvix-host --bridge`, which the extension starts as $TARVIX_HOST: relays the
lines that a test writes to the Unix socket $TARVIX_TEST_BRIDGE_SOCKET to the extension, and the
extension's lines back, so that the test speaks the bridge's side of the pipe itself."""

import os
import socket
import threading

test = socket.socket(socket.AF_UNIX)
test.connect(os.environ["TARVIX_TEST_BRIDGE_SOCKET"])


def to_the_extension():
    for data in iter(lambda: test.recv(65536), b""):
        os.write(1, data)
    os._exit(0)


threading.Thread(target=to_the_extension, daemon=True).start()
for data in iter(lambda: os.read(0, 65536), b""):
    test.sendall(data)
# The end of the input is LibreOffice's end.
os.write(1, b"bye\n")

"""An add-in that never answers: it takes its bus name, says so on standard output, and stops
itself, so that every call to it waits until the caller gives up."""

import os
import signal

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

name = os.sys.argv[1]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
              "RequestName", GLib.Variant("(su)", (name, 4)), None, Gio.DBusCallFlags.NONE, -1,
              None)
print("owned", flush=True)
os.kill(os.getpid(), signal.SIGSTOP)

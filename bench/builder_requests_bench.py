#!/usr/bin/python3
"""The builder's memory under show requests that carry many settings it does not know.

Starts `tarvix --builder` (argv[1]) on the session bus this runs on, sends it the same request
three times and prints the builder's resident memory before and after each, as
"<label> <kibibytes>" lines. Kept settings would grow it with every request; dropped ones may
cost the first request's heap, which later requests reuse.
"""
import subprocess
import sys
import time

import dbus

SERVICE = "io.github.ombrel.tarvix"
PATH = "/io/github/ombrel/tarvix"
INTERFACE = "io.github.ombrel.tarvix.Builder"


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("the builder has ended")


def main():
    executable, keys = sys.argv[1], int(sys.argv[2])
    bus = dbus.SessionBus()
    builder = subprocess.Popen([executable, "--builder"])
    deadline = time.monotonic() + 30
    while not bus.name_has_owner(SERVICE):
        if time.monotonic() > deadline or builder.poll() is not None:
            sys.exit("the builder did not take its bus name")
        time.sleep(0.05)
    show = bus.get_object(SERVICE, PATH).get_dbus_method("Show", INTERFACE)
    show(dbus.Dictionary({}, signature="sv"), timeout=60)
    settings = dbus.Dictionary({f"unknown{i}": dbus.Int32(i) for i in range(keys)},
                               signature="sv")
    print("before", resident_kib(builder.pid))
    for request in range(1, 4):
        started = time.monotonic()
        try:
            show(settings, timeout=60)
            answer = "shown"
        except dbus.DBusException as error:
            answer = error.get_dbus_name()
        print(f"request{request}", resident_kib(builder.pid))
        print(f"ms{request}", round((time.monotonic() - started) * 1000), answer, file=sys.stderr)
    builder.terminate()
    builder.wait(30)


main()

#!/usr/bin/python3
"""The builder in a Wayland session of the test's own: a headless sway (which refuses root, so
tests/libreoffice/run-as-user.sh runs this as an ordinary user), a private session bus with its
accessibility bus, a virtual keyboard (wtype) for the input event that a Wayland client needs
before it may set the clipboard, and AT-SPI to press the buttons.

Usage: wayland_session_test.py APP_ID, where APP_ID is the desktop entry's name without
".desktop", and TARVIX_TEST_PROGRAMS names the folder of the build's programs. Run with Debian's
/usr/bin/python3, which has pyatspi."""

import glob
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

WAIT_S = 20
# How long a process that wrongly ends would take at most to do so.
QUIET_S = 1
SWAY_CONFIG = """output HEADLESS-1 resolution 1024x768
xwayland disable
"""
TYPED = "Hello from Wayland"
TYPING_TRIES = 5
TYPED_WAIT_S = 5
STATEMENT = 'MsgBox "%s" , vbCritical , "Dialog"' % TYPED
# Qt 6.4's Wayland clipboard never frees the data it was given, as a plain Qt program that sets the
# clipboard shows too, and the sanitizer build would end each copy with a leak report; its other
# checks hold.
SANITIZER_OPTIONS = "detect_leaks=0"

APP_ID = None


def wait_for(condition, timeout=WAIT_S, step=0.05):
    """Polls `condition` until it gives a true value, which is returned; None past `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(step)


def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)


class WaylandSession:
    """sway on its headless back end and a session bus, in a folder of their own."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="wayland.")
        self.processes = []
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS",
                     "XAUTHORITY", "SESSION_MANAGER", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        env.update(XDG_RUNTIME_DIR=runtime, XDG_SESSION_TYPE="wayland",
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                   XDG_DATA_HOME=os.path.join(self.folder, "data"),
                   WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        self.env = env
        config = os.path.join(self.folder, "sway.conf")
        with open(config, "w") as out:
            out.write(SWAY_CONFIG)
        self.sway_log = os.path.join(self.folder, "sway.log")
        with open(self.sway_log, "w") as log:
            self.sway = self.start(["sway", "--config", config], stdout=log, stderr=log)
        wait_for(lambda: self.sway.poll() is not None or self._socket(runtime))
        socket = self._socket(runtime) if self.sway.poll() is None else None
        if not socket:
            ended = self.sway.poll() is not None
            self.close()
            with open(self.sway_log) as log:
                lines = log.read().strip().splitlines() or ["(nothing)"]
            if ended:
                raise unittest.SkipTest("sway cannot run its headless back end here: " + lines[-1])
            raise RuntimeError("sway opened no Wayland socket; it said: " + lines[-1])
        env["WAYLAND_DISPLAY"] = os.path.basename(socket)
        env["SWAYSOCK"] = wait_for(lambda: next(iter(glob.glob(runtime + "/sway-ipc.*")), None))
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()

    @staticmethod
    def _socket(runtime):
        sockets = [path for path in glob.glob(runtime + "/wayland-*")
                   if not path.endswith(".lock")]
        return sockets[0] if sockets else None

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def run(self, command, **kwargs):
        return subprocess.run(command, env=self.env, capture_output=True, text=True,
                              timeout=WAIT_S, **kwargs)

    def windows(self):
        """The compositor's windows, as its tree shows them: name, app id, focus."""
        tree = json.loads(self.run(["swaymsg", "--raw", "--type", "get_tree"]).stdout)
        return [node for node in walk(tree) if node.get("type") in ("con", "floating_con")
                and node.get("pid")]

    def window(self, name):
        return next((w for w in self.windows() if w.get("name") == name), None)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(WAIT_S)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


class Accessible:
    """The builder's windows as a screen reader finds them, on the session's accessibility bus."""

    def __init__(self):
        import pyatspi
        self.pyatspi = pyatspi

    def window(self, name):
        for application in self.pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == "tarvix":
                for window in application:
                    if window is not None and window.name == name:
                        return window
        return None

    def find(self, window, role, name):
        def search(node, depth=0):
            if node.getRoleName() == role and node.name == name:
                return node
            if depth < 12:
                for child in node:
                    if child is not None:
                        found = search(child, depth + 1)
                        if found is not None:
                            return found
            return None
        found = wait_for(lambda: (lambda w: w and search(w))(self.window(window)))
        if found is None:
            raise AssertionError("no %s %r in the window %r" % (role, name, window))
        return found

    def press(self, window, name):
        self.find(window, "push button", name).queryAction().doAction(0)

    def clear(self, window, name):
        self.find(window, "text", name).queryEditableText().setTextContents("")

    def text(self, window, name):
        return self.find(window, "text", name).queryText().getText(0, -1)


class BuilderOnWaylandTest(unittest.TestCase):
    def setUp(self):
        self.session = WaylandSession()
        self.addCleanup(self.session.close)
        env = self.session.env
        # The accessibility bus that pyatspi finds is the one of this session's bus.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["XDG_RUNTIME_DIR"] = env["XDG_RUNTIME_DIR"]
        windows = os.path.join(self.session.folder, "windows")
        os.makedirs(windows)
        self.errors = os.path.join(self.session.folder, "tarvix.err")
        sanitizer = ":".join(filter(None, [env.get("ASAN_OPTIONS"), SANITIZER_OPTIONS]))
        # Qt chooses its Wayland platform itself, as in a desktop session.
        tarvix_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", WINDIR=windows,
                          ASAN_OPTIONS=sanitizer)
        self.tarvix_path = os.path.realpath(
            os.path.join(os.environ["TARVIX_TEST_PROGRAMS"], "tarvix"))
        with open(self.errors, "w") as errors:
            self.builder = subprocess.Popen([self.tarvix_path, "--builder"], env=tarvix_env,
                                            stdout=subprocess.DEVNULL, stderr=errors)
        self.addCleanup(self._end_builder)
        self.reader = Accessible()

    def _end_builder(self):
        if self.builder.poll() is None:
            self.builder.kill()
            self.builder.wait()

    def paste(self):
        return self.session.run(["wl-paste", "--no-newline"]).stdout

    def tarvix_processes(self):
        """The processes that run the build's tarvix, whatever started them."""
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    if os.path.realpath("/proc/%s/exe" % entry) == self.tarvix_path:
                        found.append(int(entry))
                except OSError:
                    pass
        return found

    def test_copy_outlives_the_builder_until_another_client_takes_the_clipboard(self):
        session, reader = self.session, self.reader
        builder = wait_for(lambda: (lambda w: w and w.get("focused") and w)(
            session.window("Tarvix")))
        self.assertIsNotNone(builder, "the builder has no focused window on sway: %s"
                             % session.windows())
        self.assertEqual(builder.get("app_id"), APP_ID, "the builder's app id is not the entry's")
        self.assertEqual(builder.get("shell"), "xdg_shell")

        # The keys are the input event after which the compositor takes the builder's clipboard.
        # The first keys of a new virtual keyboard may come before the client has its keymap, and
        # are lost: a shift key goes first, and the message is typed again while it arrives cut.
        for _ in range(TYPING_TRIES):
            reader.clear("Tarvix", "Message")
            session.run(["wtype", "-k", "Shift_L", TYPED], check=True)
            if wait_for(lambda: reader.text("Tarvix", "Message") == TYPED, TYPED_WAIT_S):
                break
        self.assertEqual(reader.text("Tarvix", "Message"), TYPED,
                         "the typed message did not reach the builder")
        reader.press("Tarvix", "Copy")
        confirmation = wait_for(lambda: session.window("Copy"))
        self.assertIsNotNone(confirmation, "no Copy confirmation: %s" % session.windows())
        self.assertEqual(confirmation.get("app_id"), APP_ID)
        self.assertEqual(wait_for(lambda: self.paste() == STATEMENT and STATEMENT), STATEMENT,
                         "wl-paste gave %r" % self.paste())

        reader.press("Copy", "OK")
        reader.press("Tarvix", "Close")
        self.assertTrue(wait_for(lambda: not session.windows()),
                        "windows are left: %s" % session.windows())
        # Ending here would lose the statement: nothing else holds it.
        time.sleep(QUIET_S)
        self.assertIsNone(self.builder.poll(), "the builder ended with the copy on the clipboard")
        self.assertEqual(self.paste(), STATEMENT)

        other = session.start(["wl-copy", "--foreground", "other"])
        self.assertEqual(wait_for(lambda: self.paste() == "other" and "other"), "other")
        try:
            self.builder.wait(WAIT_S)
        except subprocess.TimeoutExpired:
            self.fail("the builder still runs after another client took the clipboard")
        self.assertEqual(self.tarvix_processes(), [])
        other.terminate()
        with open(self.errors) as errors:
            said = errors.read()
        self.assertEqual(self.builder.returncode, 0, said)
        # Whatever the program would ask of X11 has no place here, nor any warning of Qt's.
        self.assertEqual(said, "", "the builder said on Wayland: " + said)


if __name__ == "__main__":
    APP_ID = sys.argv.pop(1)
    unittest.main(verbosity=2)

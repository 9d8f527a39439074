"""A LibreOffice of the test's own: an Xvfb display, a private session bus that starts the add-in
from the service file `tarvix --regserver` wrote, a fresh profile with tarvix.oxt installed for
this user, and a UNO connection to the office, with the Basic IDE open.

Nothing of Tarvix that the machine has installed takes part: the bus reads no service folder but
the session's own, the office sees none of the machine's bundled or shared extensions (unless a
test asks for the bundled ones), the hosts read add-ins' descriptions from no system data folder
but the session's (XDG_DATA_DIRS), and the build's programs come first on the PATH."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.parse
from xml.sax.saxutils import escape

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

SOFFICE = "/usr/lib/libreoffice/program/soffice"
UNOPKG = "/usr/lib/libreoffice/program/unopkg"
START_WAIT_S = 60
OFFICE_END_WAIT_S = 30
UNOPKG_TRIES = 3
EXTENSION = "org.ombrel.tarvix"
# dbus's session.conf, with the session's own service folder in place of the machine's, where an
# installed Tarvix puts its activation file.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%(runtime)s</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%(services)s</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def children_of(pid):
    """The processes whose parent is `pid`."""
    children = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    # The parent follows the name, which is in parentheses and may hold blanks.
                    if int(stat.read().rsplit(")", 1)[1].split()[1]) == pid:
                        children.append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    return children


def wait_for(condition, timeout, step=0.05):
    """Polls `condition` until it gives a true value, which is returned; None past `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(step)


def property_value(name, value):
    prop = PropertyValue()
    prop.Name, prop.Value = name, value
    return prop


def file_url(path):
    return "file://" + urllib.parse.quote(path)


class LibreOfficeSession:
    def __init__(self, vb_ini, before_office=None, add_in=None, bundled_extensions=False,
                 system_data=None):
        """`vb_ini` is the text of VB.INI, or None for none; `before_office(session)` runs once
        the bus is up; `add_in` is the program the bus starts with --automation for
        TarvixTool.TVXClass, by default the tarvix that --regserver registers, and then runs for
        that (given one, no tarvix runs before the office); `bundled_extensions` lets the office
        see the extensions bundled with the machine's LibreOffice, as a user's office does;
        `system_data` is the system's data folder, by default an empty one of the session's."""
        self.programs = os.environ["TARVIX_TEST_PROGRAMS"]
        self.folder = tempfile.mkdtemp(prefix="session.")
        self._processes = []
        env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "WINDIR", "SESSION_MANAGER"):
            env.pop(name, None)
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        if system_data is None:
            system_data = os.path.join(self.folder, "system-data")
            os.makedirs(system_data)
        env.update(XDG_RUNTIME_DIR=runtime,
                   XDG_DATA_HOME=os.path.join(self.folder, "data"),
                   XDG_DATA_DIRS=system_data,
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                   TARVIX_HOST=os.path.join(self.programs, "tarvix-host"),
                   PATH=self.programs + os.pathsep + env.get("PATH", os.defpath),
                   QT_QPA_PLATFORM="xcb", SAL_USE_VCLPLUGIN="gen")
        self.env = env
        self.profile = file_url(os.path.join(self.folder, "profile"))
        self.office_options = ["-env:UserInstallation=" + self.profile]
        variables = ["UNO_SHARED_PACKAGES_CACHE"]
        if not bundled_extensions:
            variables.append("BUNDLED_EXTENSIONS")
        for variable in variables:
            empty = os.path.join(self.folder, "no-" + variable.lower())
            os.makedirs(empty)
            self.office_options.append("-env:%s=%s" % (variable, file_url(empty)))
        self.office = None
        try:
            self._bring_up(vb_ini, before_office, add_in)
        except BaseException:
            # What was started would otherwise outlive the test, and keep the output that the
            # test runner waits on open.
            self.close()
            raise

    def _bring_up(self, vb_ini, before_office, add_in):
        env = self.env
        self.ini_path = os.path.join(env["XDG_CONFIG_HOME"], "tarvix", "VB.INI")
        if vb_ini is not None:
            os.makedirs(os.path.dirname(self.ini_path))
            with open(self.ini_path, "wb") as ini:
                ini.write(vb_ini.encode("cp1252"))

        xvfb = self._start(["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                            "1024x768x24"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        env["DISPLAY"] = ":" + xvfb.stdout.readline().decode().strip()
        services = os.path.join(env["XDG_DATA_HOME"], "dbus-1", "services")
        os.makedirs(services)
        if add_in:
            with open(os.path.join(services, "TarvixTool.TVXClass.service"), "w") as service:
                service.write("[D-BUS Service]\nName=TarvixTool.TVXClass\nExec=%s --automation\n"
                              % add_in)
        else:
            subprocess.run([os.path.join(self.programs, "tarvix"), "--regserver"], env=env,
                           check=True, timeout=30)
        config = os.path.join(self.folder, "bus.conf")
        with open(config, "w") as bus_config:
            bus_config.write(BUS_CONFIG % {
                "runtime": escape(urllib.parse.quote(env["XDG_RUNTIME_DIR"])),
                "services": escape(services)})
        bus = self._start(["dbus-daemon", "--config-file=" + config, "--nofork",
                           "--print-address=1"], stdout=subprocess.PIPE)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        if before_office:
            before_office(self)

        self._add_extension()
        self.start_office()

    def start_office(self):
        """Starts the office on the session's profile, again after close_office()."""
        pipe = "tarvix-test-%d" % os.getpid()
        self.office = self._start([SOFFICE, *self.office_options, "--norestore", "--nologo",
                                   "--nolockcheck", "--accept=pipe,name=%s;urp;" % pipe])
        self.ctx = wait_for(lambda: self._connect(pipe), START_WAIT_S, 0.2)
        if not self.ctx:
            raise RuntimeError("LibreOffice did not accept the UNO connection")
        self.smgr = self.ctx.ServiceManager
        self.desktop = self.create("com.sun.star.frame.Desktop")

    def unopkg(self, *arguments):
        """unopkg with `arguments`, on the session's profile and extensions."""
        return subprocess.run([UNOPKG, *arguments, *self.office_options], env=self.env,
                              capture_output=True, text=True, timeout=120)

    def _add_extension(self):
        # unopkg now and then fails, most often with several offices starting at once: it dies of
        # a signal, or reports an exception and leaves the extension added but not registered.
        # What it leaves is taken away and tried again; a failure every time is the test's.
        command = [UNOPKG, "add", "--suppress-license", *self.office_options,
                   os.environ["TARVIX_TEST_OXT"]]
        for _ in range(UNOPKG_TRIES):
            added = subprocess.run(command, env=self.env, timeout=120, capture_output=True,
                                   text=True)
            listed = self.unopkg("list", EXTENSION)
            if "is registered: yes" in listed.stdout:
                return
            self.unopkg("remove", EXTENSION)
        raise RuntimeError("unopkg could not add tarvix.oxt (status %d): %s%s\n%s" % (
            added.returncode, added.stdout, added.stderr, listed.stdout))

    def _start(self, command, **kwargs):
        process = subprocess.Popen(command, env=self.env, **kwargs)
        self._processes.append(process)
        return process

    @staticmethod
    def _connect(pipe):
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except NoConnectException:
            return None

    def create(self, service):
        return self.smgr.createInstanceWithContext(service, self.ctx)

    def open_basic_ide(self):
        """The Basic IDE's frame, opened from the Start Center as Tools > Macros > Edit does."""
        start = wait_for(self.desktop.getCurrentFrame, START_WAIT_S, 0.2)
        self.dispatch(start, ".uno:BasicIDEAppear")
        return wait_for(self.basic_ide_frame, START_WAIT_S, 0.1)

    def basic_ide_frame(self):
        modules = self.create("com.sun.star.frame.ModuleManager")
        frames = self.desktop.getFrames()
        for index in range(frames.getCount()):
            frame = frames.getByIndex(index)
            try:
                if modules.identify(frame) == "com.sun.star.script.BasicIDE":
                    return frame
            except Exception:  # a frame without a component yet
                continue
        return None

    def dispatch(self, frame, command):
        helper = self.create("com.sun.star.frame.DispatchHelper")
        return helper.executeDispatch(frame, command, "", 0, ())

    def read_ini(self):
        """VB.INI's text; empty while there is none."""
        try:
            with open(self.ini_path, "rb") as ini:
                return ini.read().decode("cp1252")
        except FileNotFoundError:
            return ""

    def windows_named(self, title):
        """The visible X11 windows whose name is `title` exactly."""
        return self.xdotool("search", "--onlyvisible", "--name",
                            "^%s$" % re.escape(title)).split()

    def bus_process_of(self, name):
        """The process id of the bus name's owner."""
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
             "string:" + name], env=self.env, capture_output=True, text=True, check=True)
        return int(reply.stdout.split()[-1])

    @staticmethod
    def executable_of(pid):
        return os.readlink("/proc/%d/exe" % pid)

    def office_programs(self):
        """The executables of the processes that the office started, and those they started."""
        children = {}
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    # The parent's id follows the state, after the name in parentheses.
                    parent = int(stat.read().rpartition(")")[2].split()[1])
            except (OSError, ValueError, IndexError):  # no process, or one that has gone
                continue
            children.setdefault(parent, []).append(int(entry))
        pending, programs = list(children.get(self.office.pid, ())), []
        while pending:
            pid = pending.pop()
            pending.extend(children.get(pid, ()))
            try:
                programs.append(self.executable_of(pid))
            except OSError:
                continue
        return programs

    def extension_location(self):
        """Where the office loads tarvix.oxt from."""
        provider = self.ctx.getValueByName(
            "/singletons/com.sun.star.deployment.PackageInformationProvider")
        return provider.getPackageLocation(EXTENSION)

    def activatable_names(self):
        """The names that the session bus can start a program for."""
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListActivatableNames"],
            env=self.env, capture_output=True, text=True, check=True)
        return set(reply.stdout.split()) - {"array", "[", "]"}

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=30).stdout

    def close_office(self):
        """Ends the office. A Basic library changed since it was stored makes terminate ask, in a
        modal dialog that nobody here answers, whether to save it, and the call would never
        return; so the libraries are stored first, terminate is left to a thread of its own, and
        an office that has not ended in time is killed."""
        # An office that hangs as it ends a dialog never answers this either, so it is waited
        # for no longer than the office's end is.
        # A session that failed before its office answered has nothing to store or terminate,
        # and the rest of what it started must still be ended.
        if getattr(self, "desktop", None) is not None:
            storing = threading.Thread(target=self._store_libraries, daemon=True)
            storing.start()
            storing.join(OFFICE_END_WAIT_S)
            threading.Thread(target=self._terminate, args=(self.desktop,), daemon=True).start()
        if self.office:
            try:
                self.office.wait(OFFICE_END_WAIT_S)
            except subprocess.TimeoutExpired:
                self._kill_office()

    def _store_libraries(self):
        try:
            self.create("com.sun.star.script.ApplicationScriptLibraryContainer").storeLibraries()
        except Exception:  # no office, or one that went already
            pass

    @staticmethod
    def _terminate(desktop):
        try:
            desktop.terminate()
        except Exception:  # no office, or one that went already, or the connection closing
            pass

    def _kill_office(self):
        # The office is soffice.bin, a child of the soffice launcher that was started.
        for child in children_of(self.office.pid):
            try:
                os.kill(child, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.office.kill()
        self.office.wait()

    def close(self):
        self.close_office()
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.folder, ignore_errors=True)

"""Compiles and runs Basic code in a headless LibreOffice, for tests that need a real interpreter.

One LibreOffice start serves any number of cases. Cases that share a module head (the option
lines and declarations) are compiled together as one module, one function per case, and run by
a single call, because each call over the UNO bridge and each library costs milliseconds and a
test has hundreds of cases. A compile error anywhere silences the whole library it is in, so
when a batch does not compile it is split in halves, each in a library of its own, until the
cases that fail are found one by one and can be named.

Needs Debian's python3-uno, so it must run under /usr/bin/python3.
"""

import dataclasses
import os
import shutil
import subprocess
import tempfile
import threading
import time
import uuid

import uno  # noqa: F401  (sets up the UNO runtime that the imports below need)
from com.sun.star.connection import NoConnectException
from com.sun.star.script.provider import ScriptFrameworkErrorException

SOFFICE = "/usr/lib/libreoffice/program/soffice.bin"
# On its first start in a new profile soffice.bin sets the profile up and ends with this status,
# to be started again; the soffice script's oosplash would do that for us.
RESTART_STATUS = 81
MOST_STARTS = 3
START_LIMIT_SECONDS = 90
# A batch runs in well under a second; only a dialog that waits for a click takes longer.
CALL_LIMIT_SECONDS = 60
STOP_LIMIT_SECONDS = 10
# Big enough that a suite runs in a few calls; small enough for a quick compile, since Basic's
# compile time grows with the square of a module's size (0.6 s for 140 KB, 11 s for 700 KB).
BATCH_CASES = 250
BATCH_CHARACTERS = 40_000
# Variables LibreOffice could use to reach the machine's display or session bus.
DESKTOP_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY")


class JudgeError(Exception):
    """LibreOffice could not be started or stopped answering."""


@dataclasses.dataclass
class Case:
    """One piece of Basic to run: `body` runs in a function of its own, then `result` is read."""

    name: str
    body: str
    result: str


@dataclasses.dataclass
class Outcome:
    """What a case gave: its result's value, or why there is none."""

    value: object = None
    compiled: bool = True
    runtime_error: str | None = None

    @property
    def failure(self):
        if not self.compiled:
            return "does not compile in LibreOffice Basic"
        if self.runtime_error is not None:
            return f"stops with Basic {self.runtime_error}"
        return None


class BasicJudge:
    """A private LibreOffice, headless unless given a display; use it as a context manager."""

    def __init__(self, call_limit_seconds=CALL_LIMIT_SECONDS, display=None):
        """`display` names an X display on which the office shows its windows, the message boxes
        of Basic's own MsgBox among them; headless, a box closes at once without an answer."""
        self._call_limit = call_limit_seconds
        self._display = display
        self._profile = tempfile.mkdtemp(prefix="tarvix-basic-")
        self._pipe = f"tarvix-basic-{uuid.uuid4().hex}"
        self._process = None
        self._libraries = None
        self._scripts = None
        self._desktop = None
        self._extensions = None
        self._stopped_by_watchdog = False
        self._library_count = 0

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exception):
        self.close()

    def run(self, head, cases, modules=None):
        """Returns one Outcome per case. `head` is the module's text before the case functions;
        `modules` maps the names of further modules of the same library to their sources, which
        the cases may call as `Module.Name`."""
        modules = modules or {}
        if self._call(head, [], modules) is None:
            raise JudgeError("the module head does not compile in LibreOffice Basic:\n" + head)
        outcomes = [None] * len(cases)
        for batch in _batches(list(enumerate(cases))):
            self._run_batch(head, batch, modules, outcomes)
        return outcomes

    def extension_location(self, identifier):
        """Where the office loads the extension `identifier` from; empty for one it has not."""
        return self._extensions.getPackageLocation(identifier)

    def close(self):
        if self._process is not None:
            self._stop()
        shutil.rmtree(self._profile, ignore_errors=True)

    def _start(self):
        environment = {k: v for k, v in os.environ.items() if k not in DESKTOP_VARIABLES}
        # soffice.bin itself rather than the soffice script, whose oosplash would outlive a
        # killed test: as our own child it gets SIGKILL when this thread ends, however it ends.
        headless = ["--headless"] if self._display is None else []
        command = ["setpriv", "--pdeathsig", "KILL", "--", SOFFICE, *headless, "--invisible",
                   "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                   f"-env:UserInstallation=file://{self._profile}",
                   f"--accept=pipe,name={self._pipe};urp;StarOffice.ComponentContext"]
        if self._display is not None:
            # Plain X11 windows, whatever desktop the machine has, which take the keys that
            # xdotool sends.
            environment.update(DISPLAY=self._display, SAL_USE_VCLPLUGIN="gen")
        # None of the machine's bundled or shared extensions, an installed Tarvix's among them.
        for variable in ("BUNDLED_EXTENSIONS", "UNO_SHARED_PACKAGES_CACHE"):
            empty = os.path.join(self._profile, "no-" + variable.lower())
            os.makedirs(empty, exist_ok=True)
            command.insert(-1, f"-env:{variable}=file://{empty}")
        deadline = time.monotonic() + START_LIMIT_SECONDS
        for _ in range(MOST_STARTS):
            self._process = subprocess.Popen(
                command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, env=environment, start_new_session=True)
            context = self._connect(deadline)
            if context is not None:
                break
        else:
            raise JudgeError(f"soffice.bin asked to be restarted {MOST_STARTS} times")
        manager = context.ServiceManager
        self._libraries = manager.createInstanceWithContext(
            "com.sun.star.script.ApplicationScriptLibraryContainer", context)
        self._scripts = manager.createInstanceWithContext(
            "com.sun.star.script.provider.MasterScriptProviderFactory",
            context).createScriptProvider("")
        self._desktop = manager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        self._extensions = context.getValueByName(
            "/singletons/com.sun.star.deployment.PackageInformationProvider")

    def _connect(self, deadline):
        """The office's context, or None when soffice.bin ended asking to be started again."""
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        while True:
            try:
                return resolver.resolve(
                    f"uno:pipe,name={self._pipe};urp;StarOffice.ComponentContext")
            except NoConnectException:
                status = self._process.poll()
                if status == RESTART_STATUS:
                    return None
                if status is not None:
                    raise JudgeError(f"soffice.bin ended with status {status} before it "
                                     "accepted a connection") from None
                if time.monotonic() > deadline:
                    raise JudgeError(f"soffice.bin did not accept a connection within "
                                     f"{START_LIMIT_SECONDS} s") from None
                time.sleep(0.05)

    def _stop(self):
        # A clean end while LibreOffice answers; a kill when it does not, or not in time.
        killer = threading.Timer(STOP_LIMIT_SECONDS, self._kill)
        killer.start()
        try:
            if not self._stopped_by_watchdog and self._desktop is not None:
                self._desktop.terminate()
            self._process.wait()
        except Exception:
            pass
        finally:
            killer.cancel()
        self._kill()
        self._process = None

    def _kill(self):
        self._process.kill()
        self._process.wait()

    def _run_batch(self, head, items, modules, outcomes):
        values = self._call(head, [case for _, case in items], modules)
        if values is not None:
            for (index, _), (kind, detail) in zip(items, values):
                outcomes[index] = (Outcome(value=detail) if kind == "value"
                                   else Outcome(runtime_error=detail))
        elif len(items) == 1:
            outcomes[items[0][0]] = Outcome(compiled=False)
        else:
            middle = len(items) // 2
            self._run_batch(head, items[:middle], modules, outcomes)
            self._run_batch(head, items[middle:], modules, outcomes)

    def _call(self, head, cases, modules):
        """The driver's value for `cases`, run in a library of their own; None if they do not
        compile."""
        self._library_count += 1
        watchdog = threading.Timer(self._call_limit, self._stop_hung_call)
        watchdog.start()
        try:
            return self._run_library(f"TarvixCase{self._library_count}", _module(head, cases),
                                     modules)
        except Exception as error:
            # UNO exceptions are not chained: unittest cannot attach a traceback to them.
            if self._stopped_by_watchdog:
                raise JudgeError(
                    f"LibreOffice did not finish within {self._call_limit} s and was stopped; "
                    f"it was running: {', '.join(case.name for case in cases)}") from None
            raise JudgeError(f"LibreOffice failed to run the cases: {error}") from None
        finally:
            watchdog.cancel()

    def _run_library(self, library, source, modules):
        created = self._libraries.createLibrary(library)
        created.insertByName("Cases", source)
        for name, text in modules.items():
            created.insertByName(name, text)
        try:
            script = self._scripts.getScript(
                f"vnd.sun.star.script:{library}.Cases.RunCases?language=Basic&location=application")
        except ScriptFrameworkErrorException:
            # A source that Basic cannot even scan for its procedures, such as one with an
            # unclosed string, has no RunCases to be found.
            return None
        # A compile error goes to a dialog, which headless mode cancels: the call then returns
        # nothing.
        value = script.invoke((), (), ())[0]
        # Old libraries are dropped, since every call gets slower with each one left; but not
        # one that failed to compile: removing that one at times crashes LibreOffice 7.4.
        if value is not None:
            self._libraries.removeLibrary(library)
        return value

    def _stop_hung_call(self):
        self._stopped_by_watchdog = True
        self._kill()


def _batches(items):
    batch, size = [], 0
    for item in items:
        if batch and (len(batch) == BATCH_CASES or size + len(item[1].body) > BATCH_CHARACTERS):
            yield batch
            batch, size = [], 0
        batch.append(item)
        size += len(item[1].body)
    if batch:
        yield batch


def _module(head, cases):
    functions = []
    for number, case in enumerate(cases):
        name = f"Case{number}"
        functions.append(
            f"Function {name}()\n"
            "    On Error GoTo Failed\n"
            f"{case.body}\n"
            f'    {name} = Array("value", {case.result})\n'
            "    Exit Function\n"
            "Failed:\n"
            f'    {name} = Array("error", "runtime error " & Err & ": " & Error$)\n'
            "End Function\n")
    # Array() rather than an array dimensioned (-1), which comes back as nothing at all.
    calls = "".join(f"    Results({n}) = Case{n}()\n" for n in range(len(cases)))
    driver = ("Function RunCases()\n"
              + (f"    Dim Results({len(cases) - 1})\n{calls}    RunCases = Results\n" if cases
                 else "    RunCases = Array()\n")
              + "End Function\n")
    return head + "\n" + "".join(functions) + driver

"""The Basic IDE's add-in host: `tarvix-host --bridge` does the D-Bus and VB.INI work, and this
side keeps the Add-Ins menu's items and the add-ins' states it reports, and passes on the user's
clicks and switches. LibreOffice's Python has no main loop that a D-Bus library could serve calls
from, so the protocol's objects live in that process, reached over a pipe of text lines. The
bridge's code pane is the IDE's active module window, which this side reads and writes
(tarvixlo.codepane)."""

import os
import shutil
import subprocess
import threading

import unohelper
from com.sun.star.frame import XTerminateListener

from tarvixlo import bridgeline, codepane, mainthread, notice

TITLE = "Tarvix"
# The host disconnects each add-in within its 5 s limit; past that LibreOffice ends anyway.
END_WAIT_S = 7
# The longest line the bridge takes in, without its line end (HostBridge::kLineLimit): it leaves
# a longer one out, and the add-in waiting for that answer would wait until its limit.
LINE_LIMIT = 64 * 1024


def _program():
    """The host program: $TARVIX_HOST when set (a build tree's), else tarvix-host on the PATH."""
    return os.environ.get("TARVIX_HOST") or shutil.which("tarvix-host")


class _EndListener(unohelper.Base, XTerminateListener):
    def __init__(self, host):
        self._host = host

    def queryTermination(self, _event):
        pass

    def notifyTermination(self, _event):
        self._host.stop()

    def disposing(self, _event):
        pass


class Host:
    """One per LibreOffice process; reached through `instance()`."""

    def __init__(self):
        self._lock = threading.Lock()
        self._write_lock = threading.Lock()
        self._ctx = None
        self._process = None
        self._stopping = False
        self._items = []          # (path, caption) in the order added
        self._listing = []        # (progId, connected, name, comment) while a "list" is answered
        self._list_waiters = []   # what to call with the listing
        self.state_listeners = []  # called on the main thread with (progId, connected)
        self.answered = 0         # AfterClick answers so far
        self.last_answer_ns = 0   # when the last came to the bridge, on time.monotonic_ns()
        self._click_lines = {}    # item path: its "click" line, made once, for the quickest click
        self._answered = threading.Condition(self._lock)

    # --- started by the Basic IDE's first view

    def start(self, ctx):
        """Starts the host and connects the saved add-ins; later calls do nothing."""
        with self._lock:
            if self._process or self._ctx:
                return
            self._ctx = ctx
        program = _program()
        if not program:
            self._tell(TITLE, "Add-ins cannot be hosted, because the program tarvix-host was "
                              "not found; install Tarvix.")
            return
        try:
            process = subprocess.Popen(
                [program, "--bridge", "--dialect", "libreoffice"],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, close_fds=True)
        except OSError as error:
            self._tell(TITLE, "Add-ins cannot be hosted, because %s could not be started: %s."
                       % (program, error.strerror))
            return
        with self._lock:
            self._process = process
        threading.Thread(target=self._read, name="tarvix-host", daemon=True).start()
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        desktop.addTerminateListener(_EndListener(self))
        self._send("connect-saved")

    def stop(self):
        """LibreOffice ends: the host lets every add-in go, within a bound."""
        with self._lock:
            process, self._stopping = self._process, True
        if not process:
            return
        try:
            with self._write_lock:
                process.stdin.close()
            process.wait(END_WAIT_S)
        except (OSError, subprocess.TimeoutExpired):
            pass

    # --- what the menu and the manager ask

    def items(self):
        """The Add-Ins menu's items, (path, caption), in the order the add-ins added them."""
        with self._lock:
            return list(self._items)

    def item_at(self, place):
        """The item (path, caption) at `place` (from 1) of that order, or None."""
        with self._lock:
            return self._items[place - 1] if place <= len(self._items) else None

    def click(self, path):
        line = self._click_lines.get(path)
        if line:
            self._write(line)

    def switch(self, prog_id, on):
        self._send("switch", prog_id, "1" if on else "0")

    def list_add_ins(self, then):
        """Calls `then([(progId, connected, name, comment), ...])` on the main thread once the host
        answers."""
        with self._lock:
            self._list_waiters.append(then)
        self._send("list")

    def wait_answered(self, count, timeout):
        """Until `count` AfterClick answers have come; false if they did not within `timeout`.
        For a benchmark, whose bridge reports the answers (TARVIX_BRIDGE_REPORTS_ANSWERS)."""
        with self._answered:
            return self._answered.wait_for(lambda: self.answered >= count, timeout)

    # --- the pipe

    def _send(self, *fields):
        self._write(bridgeline.encode(*fields))

    def _write(self, line):
        # Straight to the pipe, and under a lock of its own: lines from several threads never mix,
        # the reader never waits for a writer, and the pipe is not closed (and its number given to
        # another file) while a line is on its way.
        with self._lock:
            process = self._process
        if not process:
            return
        with self._write_lock:
            if process.stdin.closed:
                return
            try:
                while line:
                    line = line[os.write(process.stdin.fileno(), line):]
            except OSError:
                pass  # the reader reports the host's end

    def _read(self):
        process = self._process
        for raw in process.stdout:
            self._handle(bridgeline.decode(raw))
        process.wait()
        with self._lock:
            stopping = self._stopping
            self._items.clear()
            self._click_lines.clear()
        if not stopping:
            self._tell(TITLE, "The add-in host tarvix-host has ended; restart LibreOffice to "
                              "use add-ins again.")

    def _handle(self, fields):
        kind, args = fields[0], fields[1:]
        if kind == "item-added" and len(args) == 2:
            with self._lock:
                self._items.append((args[0], args[1]))
                self._click_lines[args[0]] = bridgeline.encode("click", args[0])
        elif kind == "item-removed" and len(args) == 1:
            with self._lock:
                self._items = [item for item in self._items if item[0] != args[0]]
                self._click_lines.pop(args[0], None)
        elif kind == "addin" and len(args) >= 2:
            # An older host lists identifiers alone; an add-in is then named by its identifier.
            name = args[2] if len(args) > 2 and args[2] else args[0]
            comment = args[3] if len(args) > 3 else ""
            self._listing.append((args[0], args[1] == "1", name, comment))
        elif kind == "listed":
            with self._lock:
                listing, self._listing = self._listing, []
                waiters, self._list_waiters = self._list_waiters, []
            for then in waiters:
                mainthread.later(self._ctx, lambda then=then: then(listing))
        elif kind == "state" and len(args) == 2:
            prog_id, on = args[0], args[1] == "1"
            for listener in list(self.state_listeners):
                mainthread.later(self._ctx, lambda l=listener: l(prog_id, on))
        elif kind == "failed" and len(args) == 2:
            self._tell(args[0], args[1])
        elif kind == "code-selection" and args:
            mainthread.later(self._ctx, lambda request=args[0]: self._answer_selection(request))
        elif kind == "code-replace" and args:
            request = args[0]
            mainthread.later(self._ctx, lambda: codepane.replace(
                self._ctx, args[1:],
                lambda replaced: self._send("code-replaced", request, "1" if replaced else "0")))
        elif kind == "answered":
            # Only a bridge started with TARVIX_BRIDGE_REPORTS_ANSWERS says so, for a benchmark.
            with self._answered:
                if len(args) == 2 and args[1].isdigit():
                    self.last_answer_ns = int(args[1])
                self.answered += 1
                self._answered.notify_all()

    def _answer_selection(self, request):
        line = bridgeline.encode("code-selection", request, *codepane.selection(self._ctx))
        if len(line) - 1 > LINE_LIMIT:
            line = bridgeline.encode("code-selection", request, codepane.NONE)
        self._write(line)

    def _tell(self, title, sentence):
        ctx = self._ctx
        mainthread.later(ctx, lambda: notice.show(ctx, None, title, sentence))


_instance = Host()


def instance():
    return _instance

"""The Basic IDE as a host, each figure against its baseline in the same run:
1. an IDE command dispatched while an add-in hangs, against the same command with none hanging
   (target: at most 2 times);
2. choosing "Tarvix" to the builder's first paint, the add-in connected and the builder never
   shown, against `tarvix --builder`'s own start to first paint (target: at most 1 time);
3. the menu entry's round trip with the builder open, from the dispatch in LibreOffice to the
   add-in's answer, against the same round trip from tarvix-host's menu (target: 1.5 times).
   The answer comes to the host's D-Bus side, the bridge, which stamps it on the machine's
   monotonic clock: that is where tarvix-host's round trip ends too. The time until the extension
   has heard of it, a pipe and a thread later, is printed beside it;
4. the Add-In Manager's opening, from its dispatch until its window is on the screen, with 20 000
   keys in VB.INI against 200 (target: at most 10 times);
5. an IDE command dispatched while that manager of 20 000 add-ins is open, against the same
   command with no manager open (target: at most 2 times).
Run by bench/libreoffice-host.sh as an ordinary user, like the tests."""

import faulthandler
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ide_driver import MANAGER_TITLE, IdeDriver  # noqa: E402
from lo_session import LibreOfficeSession, wait_for  # noqa: E402

PROG_ID = "TarvixTool.TVXClass"
# The add-ins' names in the manager: the add-in's from its description, installed as the package
# installs it, and the hung one's, which has none, its identifier.
NAMES = {PROG_ID: "Tarvix", "TarvixTest.Hung": "TarvixTest.Hung"}
HUNG = "TarvixTest.Hung"
FEW_KEYS = 200
MANY_KEYS = 20000
ROUNDS = int(os.environ.get("ROUNDS", "5"))
ONLY = os.environ.get("ONLY")
DISPATCHES = 20
CLICKS = 200
WAIT_S = 30
HANG_DUMP_S = 300
IDE_COMMAND = ".uno:ObjectCatalog"

# Runs inside LibreOffice, so that the round trip starts at the dispatch itself.
ROUND_TRIP_SCRIPT = '''
import time
from com.sun.star.util import URL

def round_trips(count):
    from tarvixlo import commands, host
    the_host = host.instance()
    desktop = XSCRIPTCONTEXT.getDesktop()
    ctx = XSCRIPTCONTEXT.getComponentContext()
    modules = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.ModuleManager", ctx)
    frames = desktop.getFrames()
    ide = [frames.getByIndex(i) for i in range(frames.getCount())
           if modules.identify(frames.getByIndex(i)) == "com.sun.star.script.BasicIDE"][0]
    place = [i for i, (_path, caption) in enumerate(the_host.items(), 1)
             if caption == "Tarvix"][0]
    url = URL()
    url.Complete = commands.item_command(place)
    dispatch = ide.queryDispatch(url, "_self", 0)
    times = []
    for _ in range(int(count)):
        before = the_host.answered
        started = time.monotonic_ns()
        dispatch.dispatch(url, ())
        if not the_host.wait_answered(before + 1, 5):
            return "no answer"
        heard = time.monotonic_ns()
        times.append("%.1f,%.1f" % ((the_host.last_answer_ns - started) / 1e3,
                                    (heard - started) / 1e3))
    return " ".join(times)
'''


def report(name, measured, baseline, unit, target):
    ratio = measured / baseline
    met = ratio <= target
    print("%-44s %9.1f %s, baseline %9.1f %s, ratio %.2f (target <= %g) %s"
          % (name, measured, unit, baseline, unit, ratio, target, "PASS" if met else "FAIL"),
          flush=True)
    return met


class Bench:
    def __init__(self):
        programs = os.environ["TARVIX_TEST_PROGRAMS"]
        self.programs = programs
        self.session = LibreOfficeSession(self.ini(0), self._start_hung_add_in,
                                          add_in=os.path.join(programs, "addin_paint_bench"),
                                          system_data=os.environ["TARVIX_TEST_SHARE"])
        self.paint_log = os.path.join(self.session.folder, "paint.log")
        self.session.env["TARVIX_PAINT_LOG"] = self.paint_log
        self.ide = IdeDriver(self.session)
        if not wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S):
            raise RuntimeError("the add-in added no item")
        self.ide.choose("vnd.tarvix:Manager")

    def _start_hung_add_in(self, session):
        # The bridge, which the office starts, says when each click's answer came.
        session.env["TARVIX_BRIDGE_REPORTS_ANSWERS"] = "1"
        # The activated add-in logs where the bus's own environment says.
        session.env["TARVIX_PAINT_LOG"] = os.path.join(session.folder, "paint.log")
        subprocess.run(["dbus-update-activation-environment", "TARVIX_PAINT_LOG"],
                       env=session.env, check=True)
        self.hung = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "hung_addin.py"), HUNG],
            env=session.env, stdout=subprocess.PIPE)
        self.hung.stdout.readline()

    @staticmethod
    def ini(keys):
        """VB.INI with the hung add-in at "0", the add-in at "1", and `keys` more at "0"."""
        return "[Add-Ins32]\r\n%s=0\r\n%s=1\r\n%s" % (
            HUNG, PROG_ID, "".join("TarvixBench.Key%d=0\r\n" % i for i in range(keys)))

    def close(self):
        self.ide.close_manager()
        self.session.close()
        self.hung.kill()
        self.hung.wait()

    def switch(self, prog_id):
        if not self.ide.window_titled(MANAGER_TITLE):
            self.ide.choose("vnd.tarvix:Manager")
        box = self.ide.manager_box(NAMES[prog_id])
        box.doAccessibleAction(0)
        return box

    # 1
    def dispatch_ms(self):
        started = time.perf_counter()
        for _ in range(DISPATCHES):
            self.ide.choose(IDE_COMMAND)
        return (time.perf_counter() - started) * 1e3 / DISPATCHES

    def dispatch_while_hung(self):
        quiet, hung = [], []
        for _ in range(ROUNDS):
            quiet.append(self.dispatch_ms())
            self.switch(HUNG)
            hung.append(self.dispatch_ms())
            if not self.ide.dismiss_report(HUNG):
                raise RuntimeError("the hung add-in was not reported")
        return report("IDE dispatch while an add-in hangs", statistics.median(hung),
                      statistics.median(quiet), "ms", 2)

    # 2
    def paints(self):
        with open(self.paint_log) as log:
            return [int(line) for line in log]

    def entry_to_paint_ms(self):
        """One measurement: the add-in must be connected and its builder never shown."""
        seen = len(self.paints()) if os.path.exists(self.paint_log) else 0
        command = self.ide.entry("Tarvix")
        started = time.time_ns()
        self.ide.choose(command)
        if not wait_for(lambda: os.path.exists(self.paint_log) and len(self.paints()) > seen,
                        WAIT_S, 0.001):
            raise RuntimeError("the builder did not paint")
        return (self.paints()[-1] - started) / 1e6

    def reconnect_fresh(self):
        """Lets the add-in go, waits until its process has ended, and connects a fresh one."""
        self.switch(PROG_ID)
        wait_for(lambda: not self.ide.entry("Tarvix"), WAIT_S)
        wait_for(lambda: not self.has_owner(PROG_ID), WAIT_S)
        self.switch(PROG_ID)
        if not wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S):
            raise RuntimeError("the add-in did not come back")

    def has_owner(self, name):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
            env=self.session.env, capture_output=True, text=True)
        return "true" in reply.stdout

    def builder_start_ms(self):
        started = time.time_ns()
        out = subprocess.run([os.path.join(self.programs, "tarvix_startup_bench"), "builder",
                              str(started)], env=self.session.env, capture_output=True,
                             text=True, check=True, timeout=WAIT_S)
        return float(out.stdout.split()[0])

    def entry_to_first_paint(self):
        self.builder_start_ms()  # warm-up: libraries and fonts in the page cache
        entry, start = [], []
        for index in range(ROUNDS):
            if index:
                self.reconnect_fresh()
            entry.append(self.entry_to_paint_ms())
            start.append(self.builder_start_ms())
        return report("menu entry to the builder's first paint", statistics.median(entry),
                      statistics.median(start), "ms", 1)

    # 3
    def round_trip(self):
        self.reconnect_fresh()
        self.ide.choose(self.ide.entry("Tarvix"))  # the builder is open from now on
        wait_for(lambda: self.session.windows_named("Tarvix"), WAIT_S)
        scripts = os.path.join(self.session.folder, "profile", "user", "Scripts", "python")
        os.makedirs(scripts, exist_ok=True)
        with open(os.path.join(scripts, "tarvix_bench.py"), "w") as script:
            script.write(ROUND_TRIP_SCRIPT)
        factory = self.session.create(
            "com.sun.star.script.provider.MasterScriptProviderFactory")
        script = factory.createScriptProvider("").getScript(
            "vnd.sun.star.script:tarvix_bench.py$round_trips?language=Python&location=user")
        office, heard, host = [], [], []
        for _ in range(ROUNDS):
            result = script.invoke((str(CLICKS),), (), ())[0]
            if result == "no answer":
                raise RuntimeError("the add-in did not answer a click")
            for pair in result.split():
                answer, told = pair.split(",")
                office.append(float(answer))
                heard.append(float(told))
            out = subprocess.run([os.path.join(self.programs, "host_click_bench"), str(CLICKS)],
                                 env=dict(self.session.env, QT_QPA_PLATFORM="offscreen"),
                                 capture_output=True, text=True, timeout=WAIT_S * 4)
            if out.returncode != 0:
                raise RuntimeError("host_click_bench failed: " + out.stderr)
            host += [float(t) for t in out.stdout.split()]
        met = report("menu round trip, builder open", statistics.median(office),
                     statistics.median(host), "us", 1.5)
        print("%-44s %9.1f us" % ("  the same until the extension has heard of it",
                                  statistics.median(heard)), flush=True)
        return met


    # 4
    def manager_open_ms(self, keys):
        """One opening of the manager with `keys` more keys in VB.INI, which the bridge reads at
        each listing; the manager is closed again after it."""
        with open(self.session.ini_path, "wb") as ini:
            ini.write(self.ini(keys).encode("cp1252"))
        started = time.perf_counter()
        self.ide.choose("vnd.tarvix:Manager")
        if not wait_for(lambda: self.session.windows_named(MANAGER_TITLE), WAIT_S * 4, 0.002):
            raise RuntimeError("the manager did not open")
        opened = (time.perf_counter() - started) * 1e3
        self.ide.close_manager()
        return opened

    def manager_opening(self):
        self.ide.close_manager()
        few, many = [], []
        for _ in range(ROUNDS):
            few.append(self.manager_open_ms(FEW_KEYS))
            many.append(self.manager_open_ms(MANY_KEYS))
        return report("Add-In Manager opening, %d keys" % MANY_KEYS, statistics.median(many),
                      statistics.median(few), "ms", 10)

    # 5
    def dispatch_with_manager(self):
        self.ide.close_manager()
        with open(self.session.ini_path, "wb") as ini:
            ini.write(self.ini(MANY_KEYS).encode("cp1252"))
        closed, open_ = [], []
        for _ in range(ROUNDS):
            closed.append(self.dispatch_ms())
            self.ide.choose("vnd.tarvix:Manager")
            if not wait_for(lambda: self.session.windows_named(MANAGER_TITLE), WAIT_S * 4):
                raise RuntimeError("the manager did not open")
            open_.append(self.dispatch_ms())
            self.ide.close_manager()
        return report("IDE dispatch, %d add-ins in the manager" % MANY_KEYS,
                      statistics.median(open_), statistics.median(closed), "ms", 2)


def main():
    bench = Bench()
    try:
        results = [measure() for name, measure in (
            ("hang", bench.dispatch_while_hung), ("paint", bench.entry_to_first_paint),
            ("round-trip", bench.round_trip), ("manager", bench.manager_opening),
            ("manager-dispatch", bench.dispatch_with_manager)) if ONLY in (None, name)]
    finally:
        bench.close()
    return 0 if all(results) else 1


if __name__ == "__main__":
    # A step that hangs shows where, in every thread.
    faulthandler.dump_traceback_later(HANG_DUMP_S)
    sys.exit(main())

"""LibreOffice Basic's own MsgBox, shown on a display of the test's own and answered from the
keyboard as a user answers it: where LibreOffice's box departs from the documented one, Tarvix's
libreoffice dialect works around it, and a LibreOffice that has come to behave as documented
fails here with a sentence that says which workaround can go.

usage: /usr/bin/python3 test_libreoffice_msgbox.py (tests/basic/ on PYTHONPATH)
"""

import dataclasses
import os
import re
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from basic_judge import BasicJudge, Case, JudgeError  # noqa: E402
from lo_session import wait_for  # noqa: E402

WAIT_S = 30
CLOSE_WAIT_S = 3
KEY_TRIES = 5
WAKE_STEP_S = 0.25
IDOK, IDCANCEL, IDNO = 1, 2, 7
ANSWER_NAMES = {IDOK: "IDOK", IDCANCEL: "IDCANCEL", IDNO: "IDNO"}


@dataclasses.dataclass
class BoxCase:
    """A box of `style` answered with `key`: the documented box answers `documented`, LibreOffice
    7.4's answers `seen`, and `workaround` is what Tarvix does about the difference."""

    name: str
    style: int
    key: str
    documented: int
    seen: int
    workaround: str = ""


CANCEL_FOR_ESC = ("the libreoffice dialect's --result code, which takes the answer 0 for "
                  "Cancel (Case IDCANCEL, 0)")
CASES = [
    BoxCase("Yes/No/Cancel with the second button as default, Enter", 3 + 256, "Return", IDNO,
            IDCANCEL, "the builder's Test box, which shows Cancel as the default of this box in "
            "the libreoffice dialect"),
    BoxCase("OK/Cancel, Esc", 1, "Escape", IDCANCEL, 0, CANCEL_FOR_ESC),
    BoxCase("Yes/No/Cancel, Esc", 3, "Escape", IDCANCEL, 0, CANCEL_FOR_ESC),
    BoxCase("Retry/Cancel, Esc", 5, "Escape", IDCANCEL, 0, CANCEL_FOR_ESC),
    # Boxes that LibreOffice answers as documented: the keys reach them, and Enter presses the
    # default button.
    BoxCase("Yes/No/Cancel with the third button as default, Enter", 3 + 512, "Return", IDCANCEL,
            IDCANCEL),
    BoxCase("Yes/No with the second button as default, Enter", 4 + 256, "Return", IDNO, IDNO),
    BoxCase("OK/Cancel, Enter", 1, "Return", IDOK, IDOK),
]


def box_title(number):
    return f"Tarvix test box {number}"


def answer_name(answer):
    return ANSWER_NAMES.get(answer, str(answer))


class Display:
    """An Xvfb display of the test's own."""

    def __init__(self):
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.name = ":" + self._xvfb.stdout.readline().decode().strip()

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=self.name),
                              capture_output=True, text=True, timeout=30).stdout

    def windows_named(self, title):
        return self.xdotool("search", "--onlyvisible", "--name",
                            "^%s$" % re.escape(title)).split()

    def answer(self, title, key, moved_on):
        """Presses `key` on the box titled `title` once it shows, then wakes the office until
        `moved_on()`; whether the box showed, closed and let Basic go on."""
        windows = wait_for(lambda: self.windows_named(title), WAIT_S)
        if not windows:
            return False
        if not self._press_until_closed(title, windows[0], key):
            return False
        # Basic runs in a thread of the UNO bridge, which now and then misses the end of its
        # box and goes on waiting, until any other event reaches the office: a Shift sent to
        # the closed box.
        return bool(wait_for(lambda: moved_on() or self._wake(windows[0]), WAIT_S, WAKE_STEP_S))

    def _press_until_closed(self, title, window, key):
        """A box is mapped a moment before its toolkit takes keys, and on a loaded machine a key
        pressed in that moment is lost: press again while the box still shows and still has the
        focus, so that a repeated key can never reach the box that follows it."""
        for _ in range(KEY_TRIES):
            self.xdotool("windowfocus", "--sync", window)
            if not self.windows_named(title):
                return True
            if self.xdotool("getwindowfocus").strip() == window:
                self.xdotool("key", key)
            if wait_for(lambda: not self.windows_named(title), CLOSE_WAIT_S):
                return True
        return False

    def _wake(self, window):
        self.xdotool("key", "--window", window, "shift")
        return False

    def close(self):
        self._xvfb.terminate()
        self._xvfb.wait()


def office_version():
    run = subprocess.run(["/usr/lib/libreoffice/program/soffice", "--version"],
                         capture_output=True, text=True, timeout=60,
                         env={k: v for k, v in os.environ.items() if k != "DISPLAY"})
    return run.stdout.strip() or "this LibreOffice"


class LibreOfficeMsgBoxTest(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)
        self.judge = BasicJudge(display=self.display.name).__enter__()
        self.addCleanup(self.judge.close)

    def answers(self, cases):
        """Shows each case's box in turn, in one run of Basic, and presses its key; the answers
        of LibreOffice's MsgBox."""
        basic = [Case(case.name, "    Dim Answer As Integer\n"
                      f'    Answer = MsgBox("{case.name}", {case.style}, "{box_title(number)}")',
                      "Answer")
                 for number, case in enumerate(cases)]
        outcomes, errors = [], []

        def run():
            try:
                outcomes.extend(self.judge.run("Option Explicit\n", basic))
            except JudgeError as error:
                errors.append(error)

        runner = threading.Thread(target=run)
        runner.start()
        for number, case in enumerate(cases):
            next_title = box_title(number + 1)
            self.assertTrue(
                self.display.answer(box_title(number), case.key, lambda: not runner.is_alive()
                                    or self.display.windows_named(next_title)),
                f"{case.name}: the box did not show, or {case.key} did not close it")
        runner.join()
        self.assertEqual(errors, [])
        for case, outcome in zip(cases, outcomes):
            self.assertIsNone(outcome.failure, case.name)
        return [int(outcome.value) for outcome in outcomes]

    def test_the_default_button_and_esc_differ_from_the_documented_box_as_tarvix_expects(self):
        failures = []
        for case, answer in zip(CASES, self.answers(CASES)):
            if answer == case.seen:
                continue
            if answer == case.documented:
                failures.append(
                    f"{case.name}: {office_version()} now answers {answer_name(answer)}, as "
                    f"documented, where LibreOffice 7.4 answers {answer_name(case.seen)}; the "
                    f"workaround can go: {case.workaround}.")
            else:
                failures.append(
                    f"{case.name}: LibreOffice answers {answer_name(answer)}, where LibreOffice "
                    f"7.4 answers {answer_name(case.seen)} and the documented box "
                    f"{answer_name(case.documented)}.")
        if failures:
            self.fail("\n".join(failures))


if __name__ == "__main__":
    unittest.main(verbosity=2)

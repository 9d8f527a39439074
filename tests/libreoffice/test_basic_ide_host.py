"""The Basic IDE of LibreOffice as a host of the Tarvix add-in, driven over UNO."""

import os
import signal
import subprocess
import sys
import time
import unittest

import uno  # noqa: F401 (makes the com.sun.star imports work)

from com.sun.star.accessibility.AccessibleRole import CHECK_BOX, PUSH_BUTTON  # noqa: E402
from com.sun.star.accessibility.AccessibleStateType import CHECKED  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lo_session import LibreOfficeSession, property_value, wait_for  # noqa: E402

WAIT_S = 30
PROG_ID = "TarvixTool.TVXClass"
MENU_COMMAND = "vnd.tarvix:AddInsMenu"
CONTROLLER = "org.ombrel.tarvix.AddInsMenuController"


def plain(text):
    return text.replace("~", "")


def accessible_tree(window):
    """Every accessible context below `window`, itself first."""
    pending = [window.getAccessibleContext()]
    while pending:
        context = pending.pop()
        yield context
        for index in range(context.getAccessibleChildCount()):
            pending.append(context.getAccessibleChild(index).getAccessibleContext())


class BasicIdeTest(unittest.TestCase):
    ini = "[Add-Ins32]\r\n%s=1\r\n" % PROG_ID

    def setUp(self):
        self.session = LibreOfficeSession(self.ini, self.before_office)
        self.addCleanup(self.session.close)
        self.ide = self.session.open_basic_ide()
        self.assertIsNotNone(self.ide, "the Basic IDE did not open")

    def before_office(self, session):
        pass

    # --- the Add-Ins menu as the controller fills it

    def menu_entries(self):
        """(text, command) of each entry, as the popup controller fills a fresh menu."""
        controller = self.session.smgr.createInstanceWithArgumentsAndContext(
            CONTROLLER, (property_value("Frame", self.ide),
                         property_value("ModuleIdentifier", "com.sun.star.script.BasicIDE")),
            self.session.ctx)
        menu = self.session.create("com.sun.star.awt.PopupMenu")
        controller.setPopupMenu(menu)
        controller.updatePopupMenu()
        entries = []
        for position in range(menu.getItemCount()):
            item = menu.getItemId(position)
            if item > 0:
                entries.append((plain(menu.getItemText(item)), menu.getCommand(item)))
        return entries

    def entry(self, caption):
        return next((c for text, c in self.menu_entries() if text == caption), None)

    def choose(self, command):
        self.session.dispatch(self.ide, command)

    # --- windows of the office: message boxes and the manager

    def top_windows(self):
        toolkit = self.session.create("com.sun.star.awt.Toolkit")
        return [toolkit.getTopWindow(i) for i in range(toolkit.getTopWindowCount())]

    def window_titled(self, title):
        for window in self.top_windows():
            try:
                if window.getAccessibleContext().getAccessibleName() == title:
                    return window
            except Exception:
                continue
        return None

    def message_texts(self, window):
        return [c.getAccessibleName() for c in accessible_tree(window)]

    def dismiss_report(self, title):
        """Closes the message box titled `title` and returns its texts; None when none came."""
        box = wait_for(lambda: self.window_titled(title), WAIT_S)
        if not box:
            return None
        texts = self.message_texts(box)
        for context in accessible_tree(box):
            if context.getAccessibleRole() == PUSH_BUTTON:
                context.doAccessibleAction(0)
                break
        wait_for(lambda: not self.window_titled(title), WAIT_S)
        return texts

    def manager_box(self, prog_id):
        manager = wait_for(lambda: self.window_titled("Add-In Manager"), WAIT_S)
        self.assertIsNotNone(manager, "the Add-In Manager did not open")
        for context in accessible_tree(manager):
            if (context.getAccessibleRole() == CHECK_BOX
                    and plain(context.getAccessibleName()) == prog_id):
                return context
        self.fail("the manager lists no %s" % prog_id)

    @staticmethod
    def is_checked(box):
        return CHECKED in box.getAccessibleStateSet().getStates()

    def assert_responsive(self):
        """A command of the IDE's own answers at once."""
        started = time.monotonic()
        self.session.dispatch(self.ide, ".uno:ObjectCatalog")
        self.session.dispatch(self.ide, ".uno:ObjectCatalog")
        self.assertLess(time.monotonic() - started, 2.0)


class SavedAddInTest(BasicIdeTest):
    def test_the_menu_holds_the_manager_and_the_saved_add_ins_item_opens_the_builder(self):
        self.assertEqual(self.menu_entries()[0], ("Add-In Manager...", "vnd.tarvix:Manager"))
        tarvix = wait_for(lambda: self.entry("Tarvix"), WAIT_S)
        self.assertIsNotNone(tarvix, "the connected add-in added no item")
        self.choose(tarvix)
        self.assertTrue(wait_for(lambda: self.session.windows_named("Tarvix"), WAIT_S),
                        "the builder did not open")

    def test_the_managers_box_switches_the_add_in_and_vb_ini(self):
        self.assertTrue(wait_for(lambda: self.entry("Tarvix"), WAIT_S))
        self.choose("vnd.tarvix:Manager")
        box = self.manager_box(PROG_ID)
        self.assertTrue(self.is_checked(box))

        box.doAccessibleAction(0)
        self.assertTrue(wait_for(lambda: not self.entry("Tarvix"), WAIT_S), "the item stayed")
        self.assertTrue(wait_for(lambda: "%s=0" % PROG_ID in self.session.read_ini(), WAIT_S))
        self.assertFalse(self.is_checked(box))

        box = self.manager_box(PROG_ID)
        box.doAccessibleAction(0)
        self.assertTrue(wait_for(lambda: self.entry("Tarvix"), WAIT_S), "the item did not return")
        self.assertTrue(wait_for(lambda: "%s=1" % PROG_ID in self.session.read_ini(), WAIT_S))


class FailingAddInsTest(BasicIdeTest):
    """An add-in that is not installed, one that hangs, and one that leaves the bus: each is
    reported once, shown unchecked, and the IDE goes on answering meanwhile."""

    ini = "[Add-Ins32]\r\nTarvixTest.Missing=1\r\nTarvixTest.Hung=1\r\n%s=1\r\n" % PROG_ID

    def before_office(self, session):
        hung = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "hung_addin.py"),
             "TarvixTest.Hung"], env=session.env, stdout=subprocess.PIPE)
        self.addCleanup(hung.wait)
        self.addCleanup(hung.kill)
        self.assertEqual(hung.stdout.readline().strip(), b"owned")

    def test_each_failure_is_reported_once_and_the_ide_stays_responsive(self):
        missing = self.dismiss_report("TarvixTest.Missing")
        self.assertIsNotNone(missing, "the missing add-in was not reported")
        self.assertTrue(any("TarvixTest.Missing" in text for text in missing), missing)
        # The hung add-in's 5 s are not over yet: the IDE answers meanwhile.
        self.assert_responsive()
        self.assertTrue(wait_for(lambda: self.entry("Tarvix"), WAIT_S))
        self.assertIsNotNone(self.dismiss_report("TarvixTest.Hung"), "the hang was not reported")

        self.choose("vnd.tarvix:Manager")
        for prog_id, connected in (("TarvixTest.Missing", False), ("TarvixTest.Hung", False),
                                   (PROG_ID, True)):
            self.assertEqual(self.is_checked(self.manager_box(prog_id)), connected, prog_id)

        os.kill(self.session.bus_process_of(PROG_ID), signal.SIGKILL)
        self.assertIsNotNone(self.dismiss_report(PROG_ID), "the add-in's end was not reported")
        self.assertTrue(wait_for(lambda: not self.entry("Tarvix"), WAIT_S), "its item stayed")
        self.assertFalse(self.is_checked(self.manager_box(PROG_ID)))
        self.assertIsNone(self.window_titled("TarvixTest.Hung"), "a failure was reported twice")
        self.assert_responsive()


if __name__ == "__main__":
    unittest.main(verbosity=2)

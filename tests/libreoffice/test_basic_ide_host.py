"""The Basic IDE of LibreOffice as a host of the Tarvix add-in, driven over UNO."""

import faulthandler
import os
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ide_driver import IdeDriver, context_of  # noqa: E402
from lo_session import EXTENSION, LibreOfficeSession, file_url, wait_for  # noqa: E402

from com.sun.star.awt.PosSize import POSSIZE as POS_SIZE  # noqa: E402

HANG_DUMP_S = 240

WAIT_S = 30
PROG_ID = "TarvixTool.TVXClass"
# The add-in's name, from its description.
NAME = "Tarvix"
# libreoffice-tarvix's copy.
BUNDLED_COPY = "/usr/lib/libreoffice/share/extensions/tarvix"


def centre(window):
    """The centre of `window` on the screen."""
    context = window.getAccessibleContext()
    where, size = context.getLocationOnScreen(), context.getSize()
    return (where.X + size.Width / 2, where.Y + size.Height / 2)


class BasicIdeTest(unittest.TestCase):
    ini = "[Add-Ins32]\r\n%s=1\r\n" % PROG_ID
    bundled_extensions = False

    def setUp(self):
        self.session = LibreOfficeSession(self.ini, self.before_office,
                                          bundled_extensions=self.bundled_extensions)
        self.addCleanup(self.session.close)
        self.before_ide()
        self.ide = IdeDriver(self.session)
        self.addCleanup(self.ide.close_manager)
        self.assertIsNotNone(self.ide.ide, "the Basic IDE did not open")

    def before_office(self, session):
        pass

    def before_ide(self):
        pass

    def manager_box(self, name):
        box = self.ide.manager_box(name)
        self.assertIsNotNone(box, "the Add-In Manager does not list %s" % name)
        return box

    def assert_the_builds(self):
        """The add-in on the bus, the host that the office started and the extension that the
        office runs are the build's, not an installed Tarvix: the programs are the test's copies
        of the build's, and the extension is the one added to the test's profile."""
        session = self.session
        self.assertEqual(session.activatable_names(), {"org.freedesktop.DBus", PROG_ID},
                         "the bus reads the machine's service files")
        programs = os.path.realpath(session.programs)
        add_in = session.executable_of(session.bus_process_of(PROG_ID))
        self.assertEqual(os.path.dirname(add_in), programs, "the add-in is not the build's")
        hosts = [program for program in session.office_programs()
                 if os.path.basename(program) == "tarvix-host"]
        self.assertEqual(hosts, [os.path.join(programs, "tarvix-host")],
                         "the office's host is not the build's")
        location = session.extension_location()
        self.assertTrue(location.startswith(session.profile + "/"),
                        "the office runs the extension from %s" % location)

    def assert_responsive(self):
        """Commands of the IDE's own answer at once."""
        started = time.monotonic()
        self.ide.choose(".uno:ObjectCatalog")
        self.ide.choose(".uno:ObjectCatalog")
        self.assertLess(time.monotonic() - started, 2.0)


class SavedAddInTest(BasicIdeTest):
    def test_the_menu_holds_the_manager_and_the_saved_add_ins_item_opens_the_builder(self):
        bar = self.ide.menu_bar()
        self.assertEqual(bar[bar.index("Tools") + 1], "Add-Ins")
        self.assertEqual(self.ide.menu_entries()[0], ("Add-In Manager...", "vnd.tarvix:Manager"))
        tarvix = wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S)
        self.assertIsNotNone(tarvix, "the connected add-in added no item")
        self.ide.choose(tarvix)
        self.assertTrue(wait_for(lambda: self.session.windows_named("Tarvix"), WAIT_S),
                        "the builder did not open")

    def test_the_add_in_its_host_and_the_extension_are_the_builds(self):
        self.assertTrue(wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S))
        self.assert_the_builds()

    def test_choosing_the_item_in_the_menu_bar_opens_the_builder(self):
        self.assertTrue(wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S))
        entries = self.ide.open_menu("Add-Ins")
        self.assertEqual([text for text in entries if text], ["Add-In Manager...", "Tarvix"])
        entries["Tarvix"].doAccessibleAction(0)
        self.assertTrue(wait_for(lambda: self.session.windows_named("Tarvix"), WAIT_S),
                        "the builder did not open")

    def test_the_managers_box_switches_the_add_in_and_vb_ini(self):
        self.assertTrue(wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S))
        self.ide.choose("vnd.tarvix:Manager")
        box = self.manager_box(NAME)
        self.assertTrue(self.ide.is_checked(box))

        box.doAccessibleAction(0)
        self.assertTrue(wait_for(lambda: not self.ide.entry("Tarvix"), WAIT_S), "the item stayed")
        self.assertTrue(wait_for(lambda: "%s=0" % PROG_ID in self.session.read_ini(), WAIT_S))
        self.assertTrue(wait_for(lambda: self.ide.is_enabled(box), WAIT_S))
        self.assertFalse(self.ide.is_checked(box))

        box.doAccessibleAction(0)
        self.assertTrue(wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S),
                        "the item did not return")
        self.assertTrue(wait_for(lambda: "%s=1" % PROG_ID in self.session.read_ini(), WAIT_S))
        self.assertEqual([text for text, _ in self.ide.menu_entries()].count("Tarvix"), 1)
        self.assertIsNone(self.ide.window_titled(PROG_ID), "a switch was reported as a failure")


class FreshUserTest(BasicIdeTest):
    """A user who has never started Tarvix, with Tarvix installed as the package installs it: no
    VB.INI, the add-in's description in the system's data folder alone, and a bus that starts the
    add-in, which nothing has run before the office."""

    ini = None

    def setUp(self):
        programs = os.environ["TARVIX_TEST_PROGRAMS"]
        self.session = LibreOfficeSession(None, add_in=os.path.join(programs, "tarvix"),
                                          system_data=os.environ["TARVIX_TEST_SHARE"])
        self.addCleanup(self.session.close)
        self.ide = IdeDriver(self.session)
        self.addCleanup(self.ide.close_manager)
        self.assertIsNotNone(self.ide.ide, "the Basic IDE did not open")

    def test_add_ins_is_enabled_from_the_first_moment(self):
        # As soon as the IDE has a menu bar, before anything of the extension has run.
        self.assertTrue(wait_for(lambda: self.ide.menu_enabled("Add-Ins") is not None, WAIT_S))
        self.assertTrue(self.ide.menu_enabled("Add-Ins"))

    def test_the_manager_lists_the_installed_add_in_by_name_and_space_switches_it_on(self):
        self.assertTrue(wait_for(lambda: "%s=0" % PROG_ID in self.session.read_ini(), WAIT_S),
                        "the host's start did not register the add-in: %r"
                        % self.session.read_ini())
        self.ide.choose("vnd.tarvix:Manager")
        self.assertEqual(self.ide.manager_names(), [NAME])
        box = self.manager_box(NAME)
        self.assertFalse(self.ide.is_checked(box))
        self.session.xdotool("key", "space")
        self.assertTrue(wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S),
                        "Space did not connect the add-in")
        self.assertTrue(wait_for(lambda: "%s=1" % PROG_ID in self.session.read_ini(), WAIT_S))
        self.assertTrue(wait_for(lambda: self.ide.is_checked(box), WAIT_S))

    def test_the_manager_opens_centred_on_the_ide_and_enter_and_esc_close_it(self):
        self.ide.ide.getContainerWindow().setPosSize(80, 60, 700, 560, POS_SIZE)
        for key in ("Return", "Escape"):
            self.ide.choose("vnd.tarvix:Manager")
            manager = self.ide.manager()
            self.assertIsNotNone(manager, key)
            ide_centre = centre(self.ide.ide.getContainerWindow())
            manager_centre = centre(manager)
            for axis in range(2):
                self.assertLessEqual(abs(manager_centre[axis] - ide_centre[axis]), 2,
                                     "%s: the manager's centre is at %s, the IDE's at %s"
                                     % (key, manager_centre, ide_centre))
            self.session.xdotool("key", key)
            self.assertTrue(wait_for(lambda: not self.ide.window_titled("Add-In Manager"),
                                     WAIT_S), "%s did not close the manager" % key)


class ManyAddInsTest(BasicIdeTest):
    """More add-ins than a screen can show: the manager still fits on the screen, its Close button
    on it, and its grid scrolls."""

    ini = "[Add-Ins32]\r\n%s=1\r\n%s" % (
        PROG_ID, "".join("TarvixTest.Key%d=0\r\n" % i for i in range(300)))

    def test_the_manager_fits_on_the_screen_with_its_close_button(self):
        self.ide.choose("vnd.tarvix:Manager")
        manager = self.ide.manager()
        self.assertIsNotNone(manager, "the manager did not open")
        work = self.session.create("com.sun.star.awt.Toolkit").getWorkArea()
        dialog = manager.getAccessibleContext()
        buttons = [context_of(dialog.getAccessibleChild(i))
                   for i in range(dialog.getAccessibleChildCount())]
        close = next(button for button in buttons if button.getAccessibleName() == "Close")
        for name, context in (("the manager", dialog), ("its Close button", close)):
            where, size = context.getLocationOnScreen(), context.getSize()
            self.assertTrue(work.X <= where.X and where.X + size.Width <= work.X + work.Width and
                            work.Y <= where.Y and where.Y + size.Height <= work.Y + work.Height,
                            "%s lies at %d, %d, %d x %d, off the screen"
                            % (name, where.X, where.Y, size.Width, size.Height))


class PasteIntoModuleTest(BasicIdeTest):
    """Copy in the builder, Paste in the IDE's empty Module1: once the IDE has stored the library,
    the module holds the statement, which compiles and runs, and LibreOffice's own message box
    shows the message and title asked for (read through its accessibility tree, then closed)."""

    # The builder's Copy button and the confirmation's OK, at their centres in pixels (the forms'
    # twips / 15) from the client area's corner; without a window manager there is no frame.
    COPY_BUTTON = (55, 264)
    CONFIRMATION_OK = (88, 74)

    def before_ide(self):
        # An empty module, so that the paste lands on its first line.
        self.standard = self.session.create(
            "com.sun.star.script.ApplicationScriptLibraryContainer").getByName("Standard")
        self.standard.replaceByName("Module1", "")

    def click(self, title, position):
        window = wait_for(lambda: self.session.windows_named(title), WAIT_S)
        self.assertTrue(window, title)
        self.session.xdotool("mousemove", "--window", window[0], str(position[0]),
                             str(position[1]), "click", "1")

    def run_basic(self, module, name):
        """Starts the Basic procedure and returns at once: it ends when its message box closes."""
        factory = self.session.create("com.sun.star.script.provider.MasterScriptProviderFactory")
        script = factory.createScriptProvider("").getScript(
            "vnd.sun.star.script:Standard.%s.%s?language=Basic&location=application"
            % (module, name))
        threading.Thread(target=lambda: script.invoke((), (), ()), daemon=True).start()

    def test_a_copied_statement_pasted_into_module1_compiles_and_gives_the_message(self):
        self.ide.choose(wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S))
        self.click("Tarvix", self.COPY_BUTTON)
        self.click("Copy", self.CONFIRMATION_OK)
        self.ide.choose(".uno:Paste")
        self.ide.choose(".uno:Save")
        statement = self.standard.getByName("Module1").strip()
        self.assertTrue(statement.startswith("MsgBox"), statement)
        self.assertIn('"Your Dialog Message here."', statement)
        # The host says its Basic is LibreOffice's, so the statement names that Basic's constant.
        self.assertIn(" , MB_ICONSTOP , ", statement)

        self.standard.replaceByName("Module1", "Sub Main\n%s\nEnd Sub\n" % statement)
        self.run_basic("Module1", "Main")
        texts = self.ide.dismiss_report("Dialog")
        self.assertIsNotNone(texts, "no message box titled Dialog: the module did not run")
        self.assertIn("Your Dialog Message here.", texts)


class FailingAddInsTest(BasicIdeTest):
    """An add-in that is not installed, one that hangs, and one that leaves the bus: each is
    reported once, shown unchecked, and the IDE goes on answering meanwhile."""

    ini = "[Add-Ins32]\r\nTarvixTest.Missing=1\r\nTarvixTest.Hung=1\r\n%s=1\r\n" % PROG_ID

    def before_office(self, session):
        hung = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "hung_addin.py"),
             "TarvixTest.Hung"], env=session.env, stdout=subprocess.PIPE)
        self.addCleanup(hung.stdout.close)
        self.addCleanup(hung.wait)
        self.addCleanup(hung.kill)
        self.assertEqual(hung.stdout.readline().strip(), b"owned")

    def test_each_failure_is_reported_once_and_the_ide_stays_responsive(self):
        missing = self.ide.dismiss_report("TarvixTest.Missing")
        self.assertIsNotNone(missing, "the missing add-in was not reported")
        self.assertTrue(any("TarvixTest.Missing" in text for text in missing), missing)
        # The hung add-in's 5 s are not over yet: the IDE answers meanwhile.
        self.assert_responsive()
        self.assertTrue(wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S))
        self.assertIsNotNone(self.ide.dismiss_report("TarvixTest.Hung"),
                             "the hang was not reported")

        self.ide.choose("vnd.tarvix:Manager")
        # Add-ins without a description are named by their identifiers.
        self.assertEqual(self.ide.manager_names(), ["TarvixTest.Missing", "TarvixTest.Hung", NAME])
        for name, connected in (("TarvixTest.Missing", False), ("TarvixTest.Hung", False),
                                (NAME, True)):
            box = self.manager_box(name)
            self.assertEqual(self.ide.is_checked(box), connected, name)

        os.kill(self.session.bus_process_of(PROG_ID), signal.SIGKILL)
        self.assertIsNotNone(self.ide.dismiss_report(PROG_ID), "the add-in's end was not reported")
        self.assertTrue(wait_for(lambda: not self.ide.entry("Tarvix"), WAIT_S), "its item stayed")
        # Its row stays selected, and the box follows the add-in with no click: clicks on the
        # row again, quick enough to make a double click, would switch it on again.
        self.assertTrue(wait_for(lambda: not self.ide.is_checked(box), WAIT_S),
                        "the box still shows the add-in connected")
        self.assertIsNone(self.ide.window_titled("TarvixTest.Hung"), "a failure was reported twice")
        self.assert_responsive()


def registered(listing):
    """Whether unopkg's listing of one extension says that it is registered."""
    return re.search(r"^  is registered: (\w+)", listing, re.M).group(1) == "yes"


@unittest.skipUnless(os.path.isdir(BUNDLED_COPY), "libreoffice-tarvix is not installed")
class BesideTheBundledCopyTest(BasicIdeTest):
    """With libreoffice-tarvix installed, a user's own tarvix.oxt, added as the README says, stands
    in for the bundled copy, from the office's first start on; once removed, it gives the bundled
    copy back."""

    bundled_extensions = True

    def test_the_users_copy_stands_in_for_the_bundled_one_until_it_is_removed(self):
        session = self.session
        self.assertTrue(wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S))
        self.assert_the_builds()
        session.close_office()
        self.assertFalse(registered(session.unopkg("list", "--bundled", EXTENSION).stdout))

        removed = session.unopkg("remove", EXTENSION)
        self.assertEqual(removed.returncode, 0, removed.stderr)
        self.assertTrue(registered(session.unopkg("list", "--bundled", EXTENSION).stdout),
                        "the bundled copy did not come back")
        session.start_office()
        self.assertEqual(session.extension_location(), file_url(BUNDLED_COPY))
        ide = IdeDriver(session)
        self.assertTrue(wait_for(lambda: ide.entry("Tarvix"), WAIT_S),
                        "the bundled copy added no item")


if __name__ == "__main__":
    # A step that hangs shows where, in every thread, before ctest's limit of 300 s ends the run.
    faulthandler.dump_traceback_later(HANG_DUMP_S)
    unittest.main(verbosity=2)

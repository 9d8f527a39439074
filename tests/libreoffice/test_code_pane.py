"""The Basic IDE's code pane, as the extension serves it over the bridge's pipe: the test stands in
for `tarvix-host --bridge` (fake_bridge.py, started by the extension as its host), sends the
lines that the bridge sends, and reads the extension's answers, while it works the IDE as a user
would, over UNO and its accessibility tree."""

import faulthandler
import os
import queue
import socket
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_basic_ide_host import HANG_DUMP_S, NAME, PROG_ID, WAIT_S, BasicIdeTest  # noqa: E402
from lo_session import wait_for  # noqa: E402

import uno  # noqa: E402,F401
from com.sun.star.accessibility.AccessibleRole import SCROLL_BAR, TEXT_FRAME, TREE  # noqa: E402
from com.sun.star.awt import KeyEvent  # noqa: E402
from com.sun.star.awt.Key import DOWN, END, LEFT, UP, X  # noqa: E402
from com.sun.star.awt.KeyModifier import SHIFT  # noqa: E402
from com.sun.star.datatransfer import DataFlavor  # noqa: E402

# The extension's own codec of the pipe, from the tarvix.oxt that the test installs.
sys.path.insert(0, os.path.join(os.environ["TARVIX_TEST_OXT"], "pythonpath"))
from tarvixlo import bridgeline  # noqa: E402

FAKE_BRIDGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_bridge.py")
TAPPED_BRIDGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tapped_bridge.py")
SAVE = 'If MsgBox("Save?", vbYesNo + vbQuestion, "Editor") = vbYes Then'
# Line 4 holds characters beyond ASCII, one beyond the BMP: columns count characters.
MODULE = "\n".join([
    "Sub Main",
    "    " + SAVE,
    "    End If",
    '    MsgBox "Grüße 😀" _',
    "        , 64, _",
    '        "Title"',
    "",
    "End Sub",
])
LINES = MODULE.split("\n")
CALL = 'MsgBox("Save?", vbYesNo + vbQuestion, "Editor")'
CONTINUED = "\n".join(LINES[3:6])[4:]


class FakeBridge:
    """The test's end of the extension's pipe."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "bridge.socket")
        self._server = socket.socket(socket.AF_UNIX)
        self._server.bind(self.path)
        self._server.listen(1)
        self._server.settimeout(WAIT_S)
        self._connection = None
        self._lines = queue.Queue()
        self._requests = 0

    def accept(self):
        self._connection, _ = self._server.accept()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        for data in iter(lambda: self._connection.recv(65536), b""):
            pending += data
            *lines, pending = pending.split(b"\n")
            for line in lines:
                self._lines.put(bridgeline.decode(line))

    def ask(self, kind, *fields):
        """Sends `kind` with a new request and the fields, and returns the answer's fields after
        its kind and request."""
        self._requests += 1
        request = str(self._requests)
        self._connection.sendall(bridgeline.encode(kind, request, *fields))
        while True:
            line = self._lines.get(timeout=WAIT_S)
            if len(line) > 1 and line[0].startswith("code-") and line[1] == request:
                return line[2:]

    def selection(self):
        return self.ask("code-selection")

    def replace(self, start, end, expected, text):
        return self.ask("code-replace", *map(str, (*start, *end)), expected, text)

    def close(self):
        if self._connection:
            self._connection.close()
        self._server.close()


def utf16(text, column):
    """The IDE's index of `column` (from 1) of `text`."""
    return len(text[:column - 1].encode("utf-16-le")) // 2


class CodePaneTest(BasicIdeTest):
    module = MODULE
    # The test stands in for the bridge; without it, the extension starts `tarvix-host --bridge`.
    fake_bridge = True

    def before_office(self, session):
        if not self.fake_bridge:
            return
        self.bridge = FakeBridge(session.folder)
        self.addCleanup(self.bridge.close)
        session.env.update(TARVIX_HOST=FAKE_BRIDGE, TARVIX_TEST_BRIDGE_SOCKET=self.bridge.path)

    def before_ide(self):
        self.session.create("com.sun.star.script.ApplicationScriptLibraryContainer").getByName(
            "Standard").replaceByName("Module1", self.module)

    def setUp(self):
        super().setUp()
        # The extension starts its host when the IDE's first view opens.
        if self.fake_bridge:
            self.bridge.accept()
        window = next((c for c in self.tree(self.ide.ide.getContainerWindow())
                       if c.getAccessibleContext().getAccessibleRole() == TEXT_FRAME), None)
        self.assertIsNotNone(window, "the IDE shows no code window")
        self.code = window
        self.text = window.getAccessibleContext()
        parent = self.text.getAccessibleParent().getAccessibleContext()
        self.scroll_bar = next(
            child.getAccessibleContext() for child in (
                parent.getAccessibleChild(i) for i in range(parent.getAccessibleChildCount()))
            if child.getAccessibleContext().getAccessibleRole() == SCROLL_BAR)
        self.toolkit = self.session.create("com.sun.star.awt.Toolkit")

    @staticmethod
    def tree(accessible):
        pending = [accessible]
        while pending:
            accessible = pending.pop()
            yield accessible
            context = accessible.getAccessibleContext()
            pending.extend(child for child in (context.getAccessibleChild(i) for i in range(
                context.getAccessibleChildCount())) if child is not None)

    # --- the code window as the user sees it

    def paragraphs(self):
        return [self.text.getAccessibleChild(i).getAccessibleContext()
                for i in range(self.text.getAccessibleChildCount())]

    def first_line(self):
        """The line (from 1) of the first paragraph in view."""
        top = self.paragraphs()[0].getBounds()
        return (self.scroll_bar.getCurrentValue() + top.Y) // top.Height + 1

    def paragraph(self, line):
        return self.paragraphs()[line - self.first_line()]

    def module_text(self):
        """The module's text as the IDE holds it (every line in view)."""
        paragraphs = self.paragraphs()
        height = paragraphs[0].getBounds().Height
        self.assertEqual((self.scroll_bar.getMaximumValue() + 1) // height, len(paragraphs),
                         "a line is out of view")
        return "\n".join(paragraph.getText() for paragraph in paragraphs)

    def parts(self):
        """(line, caret, selection's ends) of the lines in view with the cursor or a part of the
        selection, UTF-16 indices."""
        parts = []
        for offset, paragraph in enumerate(self.paragraphs()):
            caret = paragraph.getCaretPosition()
            ends = paragraph.getSelectionStart(), paragraph.getSelectionEnd()
            if caret >= 0 or ends[0] != ends[1]:
                parts.append((self.first_line() + offset, caret, ends))
        return parts

    def shown(self):
        """((line, column), (line, column)) of the selection, the cursor second, columns from 1;
        every line of it in view. The anchor at the end of a line before the cursor's is not
        seen: that line shows no part selected."""
        parts = self.parts()

        def column(line, index):
            return len(self.paragraph(line).getText().encode("utf-16-le")[:2 * index].decode(
                "utf-16-le")) + 1

        line, caret, ends = next(part for part in parts if part[1] >= 0)
        others = [part for part in parts if part[1] < 0]
        if not others:
            # The cursor's own line holds the other end, first of its two.
            return (line, column(line, ends[0])), (line, column(line, caret))
        far = max(others, key=lambda part: abs(part[0] - line))
        index = min(far[2]) if far[0] < line else max(far[2])
        return (far[0], column(far[0], index)), (line, column(line, caret))

    def press(self, code, modifiers=0, times=1, char=None):
        event = KeyEvent()
        event.Source, event.KeyCode, event.Modifiers = self.code, code, modifiers
        if char:
            event.KeyChar = uno.Char(char)
        self.code.setFocus()
        for _ in range(times):
            self.toolkit.keyPress(event)
            self.toolkit.keyRelease(event)

    def select(self, anchor, cursor):
        """Selects from `anchor` to `cursor` (line, column from 1), as a user does with the
        keyboard; the same place for both is the cursor alone."""
        line = self.paragraph(anchor[0])
        index = utf16(line.getText(), anchor[1])
        if anchor[0] == cursor[0] and anchor[1] <= cursor[1]:
            line.setSelection(index, utf16(line.getText(), cursor[1]))
        else:
            line.setSelection(index, index)
            self.press(UP if cursor[0] < anchor[0] else DOWN, SHIFT, abs(cursor[0] - anchor[0]))
            # The IDE's Home stops at the first non-blank.
            self.press(END, SHIFT)
            self.press(LEFT, SHIFT, len(self.paragraph(cursor[0]).getText()) - cursor[1] + 1)
        # The keys are posted: the cursor in its place is the last of them taken.
        self.assertTrue(wait_for(lambda: self.shown()[1] == cursor, WAIT_S),
                        "the cursor did not come: %s" % (self.shown(),))

    def type_text(self, place, text):
        self.select(place, place)
        for char in text:
            self.press(X, char=char)
        line = self.paragraph(place[0])
        self.assertTrue(wait_for(lambda: text in line.getText(), WAIT_S), "typing did not come")

    def clipboard(self):
        contents = self.session.create(
            "com.sun.star.datatransfer.clipboard.SystemClipboard").getContents()
        flavor = DataFlavor()
        flavor.MimeType = "text/plain;charset=utf-16"
        flavor.DataType = uno.getTypeByName("string")
        return contents.getTransferData(flavor)

    def ide_in_front(self):
        ide = wait_for(lambda: self.session.xdotool(
            "search", "--onlyvisible", "--name", " - LibreOffice Basic$").split(), WAIT_S)
        self.session.xdotool("windowfocus", "--sync", ide[0])

    def undo(self):
        """Ctrl+Z, back in the IDE."""
        self.ide_in_front()
        self.session.xdotool("key", "--clearmodifiers", "ctrl+z")

    def answer(self, start, end, cursor, text):
        return [str(n) for n in (*start, *end, *cursor)] + [text]


class CodeSelectionTest(CodePaneTest):
    def test_the_selection_or_the_cursors_whole_statement_with_its_place(self):
        for anchor, cursor, start, end, given, text in [
            # Nothing selected: the cursor's statement, its continued lines with it.
            ((2, 10), (2, 10), (2, 1), (2, 68), (2, 10), LINES[1]),
            ((5, 3), (5, 3), (4, 1), (6, 16), (5, 3), "\n".join(LINES[3:6])),
            ((4, 22), (4, 22), (4, 1), (6, 16), (4, 22), "\n".join(LINES[3:6])),
            ((7, 1), (7, 1), (7, 1), (7, 1), (7, 1), ""),
            ((8, 8), (8, 8), (8, 1), (8, 8), (8, 8), "End Sub"),
            # A selection, whichever way it was made, columns counted in characters.
            ((2, 8), (2, 55), (2, 8), (2, 55), (2, 55), CALL),
            ((5, 9), (4, 5), (4, 5), (5, 9), (4, 5), 'MsgBox "Grüße 😀" _\n        '),
            ((4, 12), (4, 20), (4, 12), (4, 20), (4, 20), '"Grüße 😀'),
            # Whole lines: the line end before the cursor's line is no part of what is given.
            ((2, 1), (4, 1), (2, 1), (3, 11), (3, 11), "\n".join(LINES[1:3])),
            # Only a line end: as nothing selected.
            ((3, 11), (4, 1), (4, 1), (6, 16), (4, 1), "\n".join(LINES[3:6])),
        ]:
            self.select(anchor, cursor)
            shown = self.parts()
            self.assertEqual(self.bridge.selection(), self.answer(start, end, given, text),
                             (anchor, cursor))
            self.assertEqual(self.parts(), shown, "the selection was changed")

    def test_a_dialog_window_has_no_code_pane(self):
        self.ide.choose(".uno:NewDialog")
        self.assertTrue(wait_for(lambda: self.bridge.selection() == ["none"], WAIT_S))
        self.assertEqual(self.bridge.replace((2, 8), (2, 55), CALL, "MsgBox 1"), ["0"])


class LongModuleTest(CodePaneTest):
    """A module taller than its window: lines out of view are read, and the view stays."""

    # Its last lines are long, over the bridge's limit of 64 KiB for a line all together.
    module = "\n".join(["Sub Main"] + ["    x = %d" % n for n in range(2, 60)] + [
        '    MsgBox "Far" _', '        , 64'] + ["    y = %d ' %s" % (n, "-" * 2000)
                                               for n in range(62, 100)] + ["End Sub"])

    def test_a_statement_out_of_view_and_one_on_the_windows_bottom_edge(self):
        height = self.paragraphs()[0].getBounds().Height
        self.scroll_bar.setCurrentValue(58 * height)
        self.select((61, 5), (61, 5))
        self.scroll_bar.setCurrentValue(0)
        statement = ((60, 1), (61, 13), (61, 5), '    MsgBox "Far" _\n        , 64')
        self.assertEqual(self.bridge.selection(), self.answer(*statement))
        self.assertEqual(self.scroll_bar.getCurrentValue(), 0, "the view was not scrolled back")
        # The cursor above the view.
        self.select((3, 6), (3, 6))
        self.scroll_bar.setCurrentValue(70 * height)
        view = self.scroll_bar.getCurrentValue()
        self.assertEqual(self.bridge.selection(), self.answer((3, 1), (3, 10), (3, 6), "    x = 3"))
        self.assertEqual(self.scroll_bar.getCurrentValue(), view, "the view was not scrolled back")

        # Moving the cursor down leaves its line on the bottom edge, out of the tree.
        self.scroll_bar.setCurrentValue(0)
        self.select((1, 1), (1, 1))
        self.press(DOWN, times=60)
        self.assertTrue(wait_for(lambda: self.first_line() + len(self.paragraphs()) == 61,
                                 WAIT_S), "the cursor's line is not the one below the view")
        self.assertFalse(any(p.getCaretPosition() >= 0 for p in self.paragraphs()))
        view = self.scroll_bar.getCurrentValue()
        self.assertEqual(self.bridge.selection(),
                         self.answer((60, 1), (61, 13), (61, 1), statement[3]))
        self.assertEqual(self.scroll_bar.getCurrentValue(), view)

    def test_a_selection_too_long_for_the_bridges_line_is_not_given(self):
        self.scroll_bar.setCurrentValue(80 * self.paragraphs()[0].getBounds().Height)
        self.select((99, len(self.paragraph(99).getText()) + 1), (62, 1))
        self.assertEqual(self.bridge.selection(), ["none"])


class CodeReplaceTest(CodePaneTest):
    def setUp(self):
        super().setUp()
        # The user works in the code window, then chooses Tarvix.
        self.ide_in_front()
        self.code.setFocus()

    def builder_in_front(self):
        """The builder in front, with the keyboard, as when its Copy puts a statement in."""
        if not hasattr(self, "builder"):
            builder = subprocess.Popen([os.path.join(self.session.programs, "tarvix"),
                                        "--builder"], env=self.session.env)
            self.addCleanup(builder.wait)
            self.addCleanup(builder.kill)
            self.builder = wait_for(lambda: self.session.windows_named("Tarvix"), WAIT_S)[0]
        self.session.xdotool("windowfocus", "--sync", self.builder)
        return self.builder

    def test_a_replacement_is_one_step_of_undo_and_shows_the_statement_selected(self):
        exclamation = 'MsgBox("Save?" , vbExclamation+vbYesNo , "Editor")'
        one_line = 'MsgBox "Grüße 😀" , vbInformation , "Title"'
        for start, end, expected, text, lines, selected in [
            # The call in its statement, the rest of the line as it was.
            ((2, 8), (2, 55), CALL, exclamation,
             LINES[:1] + ["    If %s = vbYes Then" % exclamation] + LINES[2:],
             ((2, 8), (2, 8 + len(exclamation)))),
            # A call over three lines, with a text beyond the BMP before the place's end.
            ((4, 5), (6, 16), CONTINUED, one_line,
             LINES[:3] + ["    " + one_line] + LINES[6:],
             ((4, 5), (4, 5 + len(one_line)))),
            # On a new line after a statement, indented like it: the new line is selected.
            ((3, 11), (3, 11), "", '\n    MsgBox "Saved."',
             LINES[:3] + ['    MsgBox "Saved."'] + LINES[3:], ((4, 5), (4, 20))),
            # At the cursor on an empty line.
            ((7, 1), (7, 1), "", 'MsgBox "x"', LINES[:6] + ['MsgBox "x"'] + LINES[7:],
             ((7, 1), (7, 11))),
            # A text over lines, in place of a call over lines.
            ((4, 5), (6, 16), CONTINUED, 'MsgBox "😀" _\n        , 48',
             LINES[:3] + ['    MsgBox "😀" _', "        , 48"] + LINES[6:],
             ((4, 5), (5, 13))),
            # Nothing in place of the call.
            ((2, 8), (2, 55), CALL, "", LINES[:1] + ["    If  = vbYes Then"] + LINES[2:],
             ((2, 8), (2, 8))),
            ((2, 8), (2, 55), CALL, 'MsgBox("Save?" _\n        , vbYesNo)',
             LINES[:1] + ['    If MsgBox("Save?" _', "        , vbYesNo) = vbYes Then"] + LINES[2:],
             ((2, 8), (3, 19))),
        ]:
            case = (start, end, text)
            builder = self.builder_in_front()
            self.assertEqual(self.bridge.replace(start, end, expected, text), ["1"], case)
            self.assertEqual(self.module_text(), "\n".join(lines), case)
            self.assertTrue(wait_for(lambda: tuple(sorted(self.shown())) == selected, WAIT_S),
                            "%s: %s" % (case, self.shown()))
            self.assertEqual(self.clipboard(), text.lstrip(" \n"), case)
            self.assertEqual(self.session.xdotool("getwindowfocus").strip(), builder,
                             "the IDE took the keyboard from the builder")
            self.undo()
            self.assertTrue(wait_for(lambda: self.module_text() == MODULE, WAIT_S),
                            "Ctrl+Z did not restore the module: %s" % (case,))

    def test_a_place_over_lines_is_replaced_while_the_ides_focus_is_elsewhere(self):
        # The Object Catalog has the IDE's focus, where key presses go; the code window takes it.
        catalog = next(c.getAccessibleContext() for c in self.tree(self.ide.ide.getContainerWindow())
                       if c.getAccessibleContext().getAccessibleRole() == TREE
                       and c.getAccessibleContext().getAccessibleName() == "Object Catalog")
        corner, size = catalog.getLocationOnScreen(), catalog.getSize()
        self.session.xdotool("mousemove", str(corner.X + size.Width // 2),
                             str(corner.Y + size.Height // 2), "click", "1")
        self.assertTrue(wait_for(lambda: not self.code.hasFocus(), WAIT_S))
        self.builder_in_front()
        one_line = 'MsgBox "Grüße 😀" , vbInformation , "Title"'
        self.assertEqual(self.bridge.replace((4, 5), (6, 16), CONTINUED, one_line), ["1"])
        self.assertEqual(self.module_text(), "\n".join(LINES[:3] + ["    " + one_line] + LINES[6:]))

    def test_text_typed_at_the_place_meanwhile_is_never_overwritten(self):
        statement = 'MsgBox "Safe." , vbInformation'
        self.type_text((2, 8), "Z")
        typed = LINES[:1] + ["    If Z" + SAVE[3:]] + LINES[2:]
        self.type_text((5, 9), "Y")
        typed[4] = "        Y, 64, _"
        for start, end, expected in [
            ((2, 8), (2, 55), CALL),
            ((4, 5), (6, 16), CONTINUED),
            # Places outside the module: past its last line, past a line's end, upside down.
            ((9, 1), (9, 1), ""),
            ((1, 10), (1, 10), ""),
            ((2, 9), (2, 8), ""),
        ]:
            self.assertEqual(self.bridge.replace(start, end, expected, statement), ["0"], start)
            self.assertEqual(self.module_text(), "\n".join(typed), start)
            self.assertEqual(self.clipboard(), statement, start)


class WholeRoadTest(CodePaneTest):
    """The IDE's code window, the real bridge (`tarvix-host --bridge`) and the real add-in, as a
    user who has never started Tarvix: no VB.INI, the add-in switched on in the manager, and the
    builder clicked with the mouse. The bridge's pipe is written down as it passes
    (tapped_bridge.py), so that the test sees when the IDE has answered the add-in."""

    ini = None
    fake_bridge = False
    # Pixels from the client area's corner (the forms' twips / 15; no window manager, no frame):
    # the right arrow of the builder's icon scroll bar, which moves one icon on, its Copy button,
    # and the OK of the confirmation that Copy shows.
    ICON_RIGHT_ARROW = (140, 72)
    COPY_BUTTON = (55, 264)
    CONFIRMATION_OK = (88, 74)
    EXCLAMATION = 'MsgBox("Save?" , vbExclamation+vbYesNo , "Editor")'
    # The builder's new statement in the IDE's Basic, and with the next icon, Question.
    STATEMENT = 'MsgBox "Your Dialog Message here." , MB_ICONSTOP , "Dialog"'
    QUESTION = 'MsgBox "Your Dialog Message here." , MB_ICONQUESTION , "Dialog"'

    def before_office(self, session):
        self.bridge_log = os.path.join(session.folder, "bridge.log")
        session.env.update(TARVIX_HOST=TAPPED_BRIDGE, TARVIX_TEST_BRIDGE=session.env["TARVIX_HOST"],
                           TARVIX_TEST_BRIDGE_LOG=self.bridge_log)

    def setUp(self):
        super().setUp()
        self.assertTrue(wait_for(lambda: "%s=0" % PROG_ID in self.session.read_ini(), WAIT_S))
        self.ide.choose("vnd.tarvix:Manager")
        self.assertTrue(wait_for(lambda: self.ide.manager_names() == [NAME], WAIT_S),
                        "the manager does not list Tarvix by name: %s" % self.ide.manager_names())
        # Space goes to the manager once it lists the add-in.
        self.assertIsNotNone(self.manager_box(NAME))
        self.session.xdotool("key", "space")
        self.assertTrue(wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S),
                        "the manager did not connect the add-in")
        self.session.xdotool("key", "Escape")

    def answers(self, kind):
        """The fields after the request of each of the IDE's answers so far to the bridge's lines
        of `kind` ("code-selection", "code-replaced")."""
        try:
            with open(self.bridge_log, "rb") as log:
                lines = log.read().split(b"\n")
        except FileNotFoundError:
            return []
        start = b"in\t" + kind.encode() + b"\t"
        return [bridgeline.decode(line[3:])[2:] for line in lines if line.startswith(start)]

    def click(self, title, position):
        window = wait_for(lambda: self.session.windows_named(title), WAIT_S)
        self.assertTrue(window, title)
        self.session.xdotool("mousemove", "--window", window[0], str(position[0]),
                             str(position[1]), "click", "1")

    def choose_tarvix(self):
        """Chooses Tarvix, until the builder shows and the IDE has given the add-in the code at its
        cursor."""
        asked = len(self.answers("code-selection"))
        self.ide.choose(wait_for(lambda: self.ide.entry("Tarvix"), WAIT_S))
        self.assertTrue(wait_for(lambda: self.session.windows_named("Tarvix"), WAIT_S))
        self.assertTrue(wait_for(lambda: len(self.answers("code-selection")) > asked, WAIT_S),
                        "the add-in did not get the code at the cursor")

    def copy(self):
        self.click("Tarvix", self.COPY_BUTTON)
        self.click("Copy", self.CONFIRMATION_OK)
        wait_for(lambda: not self.session.windows_named("Copy"), WAIT_S)

    def copy_into_the_module(self, replaced=True):
        """Copy, until the IDE has answered whether it put the statement in, as `replaced` says."""
        before = len(self.answers("code-replaced"))
        self.copy()
        self.assertTrue(wait_for(lambda: self.answers("code-replaced")[before:], WAIT_S),
                        "the add-in did not put the statement into the module")
        self.assertEqual(self.answers("code-replaced")[before:], [["1" if replaced else "0"]])

    def test_the_call_at_the_cursor_is_edited_in_place_and_ctrl_z_restores_it(self):
        self.select((2, 12), (2, 12))
        self.choose_tarvix()
        # From Question, where the call opened the builder, to Exclamation.
        self.click("Tarvix", self.ICON_RIGHT_ARROW)
        self.copy()
        edited = LINES[:1] + ["    If %s = vbYes Then" % self.EXCLAMATION] + LINES[2:]
        self.assertTrue(wait_for(lambda: self.module_text() == "\n".join(edited), WAIT_S),
                        "only the call was to change: %r" % self.module_text())
        self.assertEqual(self.clipboard(), self.EXCLAMATION)
        self.undo()
        self.assertTrue(wait_for(lambda: self.module_text() == MODULE, WAIT_S),
                        "Ctrl+Z did not restore the module")

    def test_text_typed_at_the_call_before_copy_is_never_overwritten(self):
        self.select((2, 12), (2, 12))
        self.choose_tarvix()
        self.type_text((2, 8), "Z")
        typed = "\n".join(LINES[:1] + ["    If Z" + SAVE[3:]] + LINES[2:])
        self.click("Tarvix", self.ICON_RIGHT_ARROW)
        before = len(self.answers("code-replaced"))
        self.click("Tarvix", self.COPY_BUTTON)
        self.assertTrue(wait_for(lambda: self.answers("code-replaced")[before:], WAIT_S),
                        "the add-in did not try the module")
        self.assertEqual(self.answers("code-replaced")[before:], [["0"]])
        self.assertEqual(self.module_text(), typed, "the typed text was overwritten")
        self.assertEqual(self.clipboard(), self.EXCLAMATION)

    def test_on_an_empty_line_copy_inserts_a_statement_and_later_copies_replace_it(self):
        self.select((7, 1), (7, 1))
        self.choose_tarvix()
        self.copy_into_the_module()
        inserted = "\n".join(LINES[:6] + [self.STATEMENT] + LINES[7:])
        self.assertEqual(self.module_text(), inserted)
        self.assertEqual(self.clipboard(), self.STATEMENT)
        # The next Copy puts the statement where the first one put it, not a second time.
        self.copy_into_the_module()
        self.assertEqual(self.module_text(), inserted, "the statement went in twice")
        self.click("Tarvix", self.ICON_RIGHT_ARROW)
        self.copy_into_the_module()
        self.assertEqual(self.module_text(), "\n".join(LINES[:6] + [self.QUESTION] + LINES[7:]))
        self.assertEqual(self.clipboard(), self.QUESTION)


if __name__ == "__main__":
    # A step that hangs shows where, in every thread, before ctest's limit of 300 s ends the run.
    faulthandler.dump_traceback_later(HANG_DUMP_S)
    unittest.main(verbosity=2)

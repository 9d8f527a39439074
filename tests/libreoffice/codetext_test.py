"""The code pane's places in a module's text, as the extension computes them without LibreOffice."""
import sys
import unittest

sys.path.insert(0, sys.argv.pop(1))  # the extension's pythonpath
from tarvixlo import codetext  # noqa: E402

MODULE = [
    "Sub Main",                                       # 0
    '    MsgBox "One"',                               # 1
    '    If MsgBox("Save?", _',                       # 2
    "        vbYesNo + vbQuestion, _",                # 3
    '        "Editor") = vbYes Then',                 # 4
    "",                                               # 5
    "    x = 1 _",                                    # 6
    "   \t",                                          # 7
    "    MsgBox _",                                   # 8
    "_",                                              # 9
    '"Two"',                                          # 10
    "End Sub _",                                      # 11
]


class StatementLinesTest(unittest.TestCase):
    def test_the_statement_of_each_line(self):
        for line, statement in [
            (0, (0, 0)),
            (1, (1, 1)),
            (2, (2, 4)), (3, (2, 4)), (4, (2, 4)),
            (5, (5, 5)),
            # A continuation before a blank line ends there; the blank line stands alone.
            (6, (6, 6)), (7, (7, 7)),
            # A `_` on its own carries on, and is carried on to.
            (8, (8, 10)), (9, (8, 10)), (10, (8, 10)),
            # The module's last line ends its statement, continued or not.
            (11, (11, 11)),
        ]:
            self.assertEqual(codetext.statement_lines(MODULE, line), statement, line)

    def test_a_line_below_is_read_only_when_the_statement_goes_on_to_it(self):
        # As the IDE's last line, once the module is taller than its window.
        class Lines(list):
            def __getitem__(self, line):
                if line == len(self) - 1:
                    raise LookupError(line)
                return list.__getitem__(self, line)

        lines = Lines(["x = 1", "y = 2 _", "z", "w _", "out of reach"])
        self.assertEqual(codetext.statement_lines(lines, 2), (1, 2))
        with self.assertRaises(LookupError):
            codetext.statement_lines(lines, 3)

    def test_which_lines_continue(self):
        for line, continued in [
            ("x _", True), ("x _  \t", True), ("_", True), ("  _", True), ("f(a,_", True),
            ("x_", False), ("x __", False), ("x _ y", False), ("", False), ("x", False),
            ("é_", False), ("x = \"a _\"", False), ("x = \"a _", False),
            ("x = \"say \"\"hi\"\"\" _", True),
            ("x = 1 ' note _", False), ("' _", False), ("Rem _", False), ("x: rem _", False),
            ("REM note _", False), ("Remark _", True), ("o.Rem _", True), ("x = \"'\" _", True),
        ]:
            self.assertEqual(codetext.continues(line), continued, line)


class ColumnsTest(unittest.TestCase):
    TEXT = "a😀é\t😀b"  # two characters beyond the BMP, two UTF-16 units each

    def test_columns_and_utf16_indices(self):
        for column, index in [(0, 0), (1, 1), (2, 3), (3, 4), (4, 5), (5, 7), (6, 8)]:
            self.assertEqual(codetext.utf16_index(self.TEXT, column), index, column)
            self.assertEqual(codetext.column_of(self.TEXT, index), column, index)

    def test_an_index_within_a_pair_is_its_characters_column(self):
        self.assertEqual(codetext.column_of(self.TEXT, 2), 1)
        self.assertEqual(codetext.column_of(self.TEXT, 99), 6)


class TextPlacesTest(unittest.TestCase):
    def test_line_ends_become_line_feeds(self):
        for text, plain in [("a\r\nb\rc\nd", "a\nb\nc\nd"), ("\r\r\n", "\n\n"), ("ab", "ab")]:
            self.assertEqual(codetext.one_line_end(text), plain, text)

    def test_the_place_after_a_text_and_what_is_shown_of_it(self):
        for start, text, end, shown in [
            ((2, 4), "MsgBox 1", (2, 12), (2, 4, "MsgBox 1")),
            ((2, 4), "", (2, 4), (2, 4, "")),
            ((2, 10), "\n    MsgBox 1", (3, 12), (3, 4, "MsgBox 1")),
            ((2, 10), " \n\n\tMsgBox _\n  1", (5, 3), (4, 1, "MsgBox _\n  1")),
            ((0, 0), "😀 x", (0, 3), (0, 0, "😀 x")),
            ((1, 1), "  \n ", (2, 1), (2, 1, "")),
        ]:
            self.assertEqual(codetext.after(*start, text), end, text)
            self.assertEqual(codetext.shown(*start, text), shown, text)


if __name__ == "__main__":
    unittest.main()

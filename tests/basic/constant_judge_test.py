"""LibreOffice Basic judges what tarvix-lsp warns of: VB's style constants are empty variables in
LibreOffice Basic without Option VBASupport 1 (and stop the macro under Option Explicit), so a box
written with them shows no icon and only OK; with VBASupport they have VB's values, and
LibreOffice's own MB_ constants have their values either way.

usage: /usr/bin/python3 constant_judge_test.py --tool PATH [TestClass ...]
"""

import unittest

from basic_judge import BasicJudge, Case
from call_rows import BUTTONS, DEFAULT_BUTTONS, ICONS, MODALITIES, VB6_DEFAULT_BUTTON, VB6_FLAGS
from judged_test import main

VB_CONSTANTS = [(value, vb) for value, vb, _ in
                ICONS + BUTTONS + DEFAULT_BUTTONS + MODALITIES + [VB6_DEFAULT_BUTTON] + VB6_FLAGS]
MB_CONSTANTS = [(value, mb) for value, _, mb in ICONS + BUTTONS + DEFAULT_BUTTONS + MODALITIES]
EMPTY = 0  # VarType of an Empty Variant
NOT_DEFINED = "runtime error 12"

# The module heads, by what they hold, each run in an office of its own, since an office that
# has run code with VBASupport knows more in its plain Basic too.
HEADS = {
    "plain": "",
    "explicit": "Option Explicit\n",
    "vba": "Option VBASupport 1\n",
    "explicit vba": "Option Explicit\nOption VBASupport 1\n",
}


def outcomes(head, names):
    """What each name holds in a module with `head`: its VarType and value, or the failure."""
    cases = [Case(name, f"Dim v\nv = {name}\nResult = CStr(VarType(v)) & \":\" & CStr(v)",
                  "Result") for name in names]
    with BasicJudge() as office:
        return {name: outcome.failure or outcome.value
                for name, outcome in zip(names, office.run(head + "Dim Result\n", cases))}


class ConstantsByDialect(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        names = [name for _, name in VB_CONSTANTS + MB_CONSTANTS]
        cls.seen = {kind: outcomes(head, names) for kind, head in HEADS.items()}

    def test_vb_constants_are_empty_in_plain_libreoffice_basic(self):
        for _, name in VB_CONSTANTS:
            with self.subTest(name):
                self.assertEqual(self.seen["plain"][name], f"{EMPTY}:")
                self.assertIn(NOT_DEFINED, self.seen["explicit"][name])

    def test_vb_constants_have_their_values_with_vba_support(self):
        for value, name in VB_CONSTANTS:
            for kind in ("vba", "explicit vba"):
                with self.subTest(name, head=kind):
                    self.assertEqual(self.seen[kind][name].split(":")[1], str(value))

    def test_mb_constants_have_their_values_everywhere(self):
        for value, name in MB_CONSTANTS:
            for kind in HEADS:
                with self.subTest(name, head=kind):
                    self.assertEqual(self.seen[kind][name].split(":")[1], str(value))


if __name__ == "__main__":
    main()

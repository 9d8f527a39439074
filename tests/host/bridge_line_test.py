"""The LibreOffice side's codec of the bridge's pipe, against the cases the C++ side reads too."""
import json
import os
import sys
import unittest

sys.path.insert(0, sys.argv.pop(1))  # the extension's pythonpath
from tarvixlo import bridgeline  # noqa: E402

CASES = json.load(open(os.path.join(os.path.dirname(__file__), "bridge-lines.json"),
                       encoding="utf-8"))


class BridgeLineTest(unittest.TestCase):
    def test_each_case_encodes_to_its_line_and_decodes_back(self):
        for case in CASES["both"]:
            line = case["line"].encode("utf-8")
            self.assertEqual(bridgeline.encode(*case["fields"]), line + b"\n", case)
            self.assertEqual(bridgeline.decode(line + b"\n"), case["fields"], case)

    def test_lines_that_no_encoder_writes_are_taken(self):
        for case in CASES["decode"]:
            self.assertEqual(bridgeline.decode(case["line"].encode("utf-8")), case["fields"], case)


if __name__ == "__main__":
    unittest.main()

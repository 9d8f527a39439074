"""LibreOffice Basic judges the code that tarvix-statement prints: it must compile and evaluate to
exactly the message, style, title, help file and context asked for.

usage: /usr/bin/python3 statement_judge_test.py --tool PATH [TestClass ...]

Random settings come from a fixed seed, printed with every failure; TARVIX_JUDGE_SEED picks
another one.
"""

import argparse
import concurrent.futures
import os
import random
import sys
import unittest

from basic_judge import BasicJudge
from msgbox_recorder import argument_mismatches, module_head, result_case, statement_case
from statement_tool import ANSWERS, BUTTON_SETS, HELP_CONTEXTS, ICONS, MODALITIES, VB6_FLAGS
from statement_tool import Settings, run_tool

TOOL = None
SEED = int(os.environ.get("TARVIX_JUDGE_SEED", "20261220"))
RANDOM_CASES = 300
DIALECTS = ("vb4", "vb6", "libreoffice")
# Failures shown in full; the rest are only counted.
SHOWN_FAILURES = 8

_judge = None


def judge():
    """The one LibreOffice of this process, started at first use."""
    global _judge
    if _judge is None:
        _judge = BasicJudge().__enter__()
    return _judge


def tearDownModule():
    if _judge is not None:
        _judge.close()


def run_tools(jobs):
    """Runs the tool for each (settings, extra arguments) side by side; results in job order."""
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        return list(pool.map(lambda job: run_tool(TOOL, *job), jobs))


# --- settings ---------------------------------------------------------------------------------

MESSAGE = "Your Dialog Message here."

# Hand-picked rows: the builder's documented edge cases and the texts that Basic reads specially.
TABLE = [
    ("initial", dict(message=MESSAGE)),
    ("one line break", dict(message="Your Dialog\r\nMessage here.")),
    ("two line breaks", dict(message="Your Dialog\r\n\r\nMessage here.")),
    ("a quoted word", dict(message='Your "Dialog" Message here.')),
    ("leading line break", dict(message="\r\nYour Dialog Message here.")),
    ("whole message quoted", dict(message='"Your Dialog Message here."')),
    ("one line break only", dict(message="\r\n")),
    ("line feeds only", dict(message="\n\n")),
    ("three blanks", dict(message="   ")),
    ("bare LF and lone CR", dict(message="a\nb\rc\r\n\nd")),
    ("tabs and letters beyond ASCII", dict(message="Grüße\tΩμέγα\tЖук 中文 €ñø 😀")),
    ("Basic's own punctuation", dict(message="it's REM: a _\r\nb & c, (d) + e = -f \\ 'g")),
    ("only a dash", dict(message="-")),
    ("quote and line break at both ends", dict(message='"\r\nx\r\n"')),
    ("no icon", dict(message=MESSAGE, icon="none")),
    ("question, yes/no, second, system", dict(message=MESSAGE, icon="question", buttons="yes-no",
                                              default_button="2", modality="system")),
    ("yes/no/cancel, third", dict(message=MESSAGE, icon="none", buttons="yes-no-cancel",
                                  default_button="3")),
    ("system modal alone", dict(message=MESSAGE, icon="none", modality="system")),
    ("largest VB4 style", dict(message=MESSAGE, icon="information", buttons="retry-cancel",
                               default_button="3", modality="system")),
    ("help file and context", dict(message=MESSAGE, icon="information", help_file="DEMO.HLP",
                                   context="12")),
    ("help file, empty context", dict(message=MESSAGE, help_file="DEMO.HLP", context="")),
    ("help file, default context", dict(message=MESSAGE, help_file="DEMO.HLP")),
    ("no title, help file", dict(message=MESSAGE, title="", help_file="DEMO.HLP", context="12")),
    ("no title, no help file", dict(message=MESSAGE, title="")),
    ("nothing after the message", dict(message=MESSAGE, icon="none", title="")),
    ("named help context", dict(message="Cannot save.", help_file="APP.HLP", context="IDH_SAVE")),
    ("title with quotes", dict(message=MESSAGE, title='Say "hi"')),
    ("title that is a quote", dict(message=MESSAGE, title='"')),
    ("title with a line break", dict(message=MESSAGE, title="Two\r\nlines")),
    ("help file with quotes", dict(message=MESSAGE, help_file='C:\\"odd" dir\\Ü.HLP',
                                   context="IDH_OPEN")),
    ("empty style before a title", dict(message='"', icon="none", title='"x"')),
] + [
    (f"{buttons} buttons, default {default}",
     dict(message=MESSAGE, buttons=buttons, default_button=default))
    for buttons in BUTTON_SETS for default in ("1", "2", "3")
]

VB6_TABLE = [
    ("fourth default button", dict(message=MESSAGE, buttons="abort-retry-ignore",
                                   default_button="4")),
    ("every flag and the largest style",
     dict(message='"All"\r\nflags', icon="information", buttons="retry-cancel",
          default_button="4", modality="system", flags=tuple(VB6_FLAGS),
          help_file="H.HLP", context="IDH_Big_Topic")),
    ("flags without icon or buttons", dict(message=MESSAGE, icon="none", title="",
                                           flags=("--right", "--rtl-reading"))),
] + [(f"flag {flag}", dict(message=MESSAGE, flags=(flag,))) for flag in VB6_FLAGS]


def table(dialect):
    """The table rows that the dialect can take: no help file for LibreOffice, VB6's extras only
    for VB6."""
    rows = TABLE + (VB6_TABLE if dialect == "vb6" else [])
    for name, row in rows:
        if dialect == "libreoffice" and ("help_file" in row or "context" in row):
            continue
        yield name, Settings(dialect=dialect, **row)


# Pieces of text that Basic or the generator treats specially, and ordinary ones.
PIECES = ["a", "Hello", "x y", " ", "  ", '"', '""', "\r\n", "\r", "\t", "é", "Grüße", "€",
          "Ωμέγα", "中文", "😀", "'", "REM ", ":", " _", "_", "&", "+", ",", " , ", "(", ")",
          "chr( 13)", "\\", "=", "-", "0"]
# A bare LF only in the message, where it counts as a line break.
MESSAGE_PIECES = PIECES + ["\n", "\n\n"]


def random_text(rng, pieces, most):
    return "".join(rng.choice(pieces) for _ in range(rng.randint(1, most)))


def random_settings(rng, dialect, pieces=PIECES, message_pieces=MESSAGE_PIECES, longest=14):
    settings = Settings(
        message=random_text(rng, message_pieces, longest), dialect=dialect,
        icon=rng.choice(list(ICONS)), buttons=rng.choice(list(BUTTON_SETS)),
        default_button=rng.choice("1234" if dialect == "vb6" else "123"),
        modality=rng.choice(list(MODALITIES)),
        title=rng.choice([None, "", random_text(rng, pieces, 5)]))
    if dialect == "vb6":
        settings.flags = tuple(f for f in VB6_FLAGS if rng.random() < 0.3)
    if dialect != "libreoffice" and rng.random() < 0.5:
        settings.help_file = random_text(rng, pieces, 4)
        settings.context = rng.choice(
            [None, "", str(rng.randint(0, 32767)), *HELP_CONTEXTS])
    return settings


def random_rows(dialect, count=RANDOM_CASES, **options):
    rng = random.Random(f"{SEED}-{dialect}")
    for number in range(count):
        yield f"random {number} (seed {SEED})", random_settings(rng, dialect, **options)


# --- checks -----------------------------------------------------------------------------------


class JudgedTest(unittest.TestCase):
    maxDiff = None

    def assert_no_failures(self, failures, total):
        if failures:
            shown = "\n\n".join(failures[:SHOWN_FAILURES])
            self.fail(f"{len(failures)} of {total} cases failed (seed {SEED}):\n\n{shown}")

    def judge_statements(self, rows, extra=()):
        """Each row's statement, run with the recorder, must give exactly its settings."""
        rows = list(rows)
        runs = run_tools([(settings, extra) for _, settings in rows])
        failures, cases, checks = [], {}, []
        for (name, settings), run in zip(rows, runs):
            shown = f"{name}: {settings.describe(extra)}\n{run.code}"
            if run.status != 0:
                failures.append(f"{shown}\nexit status {run.status}: {run.error}")
                continue
            head = module_head(vba_support=settings.dialect != "libreoffice")
            # LibreOffice code must compile as the statement it is, not only as a call.
            as_call = settings.dialect != "libreoffice"
            cases.setdefault(head, []).append(statement_case(name, run.code, as_call))
            checks.append((head, shown, settings.expected_arguments()))
        outcomes = {head: iter(judge().run(head, group)) for head, group in cases.items()}
        for head, shown, expected in checks:
            outcome = next(outcomes[head])
            problems = ([outcome.failure] if outcome.failure
                        else argument_mismatches(outcome.value, expected))
            if problems:
                failures.append(f"{shown}\n" + "\n".join(problems))
        self.assert_no_failures(failures, len(rows))


class JudgeSelfTest(JudgedTest):
    """The judge sees what LibreOffice refuses and what a wrong statement gives."""

    def test_refuses_a_statement_that_opens_with_plus_in_either_mode(self):
        code = 'MsgBox +chr( 13)+"x" , MB_ICONSTOP , "Dialog"'
        for vba_support in (False, True):
            head = module_head(vba_support)
            refused, taken = judge().run(head, [statement_case("statement", code, as_call=False),
                                                statement_case("call", code)])
            self.assertFalse(refused.compiled, f"VBASupport {vba_support}")
            self.assertIsNone(taken.failure, f"VBASupport {vba_support}")

    def test_knows_the_vb_constants_only_with_vba_support(self):
        # Without Option Explicit they would be empty variables and every style silently 0.
        code = 'MsgBox "x" , vbCritical+vbYesNo , "T" , "H.HLP" , IDH_SAVE'
        expected = ["x", 20, "T", "H.HLP", HELP_CONTEXTS["IDH_SAVE"]]
        plain, vba = (judge().run(module_head(vba_support), [statement_case("c", code)])[0]
                      for vba_support in (False, True))
        self.assertEqual(argument_mismatches(vba.value, expected), [])
        self.assertRegex(plain.failure, "Variable not defined.*\n.*vbCritical")

    def test_sees_a_wrong_value(self):
        outcome = judge().run(module_head(vba_support=False),
                              [statement_case("c", 'MsgBox "x"+chr( 10) , MB_YESNO')])[0]
        self.assertEqual(argument_mismatches(outcome.value, ["x\r", 4]),
                         ["message is 'x\\n' (VarType 8), expected 'x\\r'"])

    def test_tells_left_out_arguments_from_empty_ones(self):
        head = module_head(vba_support=True)
        cases = {'MsgBox "a" ,  , "" , "F" , ': ["a", None, "", "F", None],
                 'MsgBox "a" , 0 ,  , "F" , 0': ["a", 0, None, "F", 0],
                 'MsgBox "a" , 1 , "b" , "c" , 2 , 3': ["a", 1, "b", "c", 2, 3]}
        outcomes = judge().run(head, [statement_case(code, code) for code in cases])
        for (code, expected), outcome in zip(cases.items(), outcomes):
            self.assertEqual(argument_mismatches(outcome.value, expected), [], code)
        self.assertEqual(argument_mismatches(outcomes[0].value, ["a", 0, "", "F", 0]),
                         ["style is left out, expected 0", "help context is left out, expected 0"])

    def test_names_the_one_case_that_does_not_compile(self):
        head = module_head(vba_support=True)
        codes = [f'MsgBox "{n}"' for n in range(40)]
        codes[29] = 'MsgBox "unclosed'
        outcomes = judge().run(head, [statement_case(str(n), c) for n, c in enumerate(codes)])
        self.assertEqual([n for n, o in enumerate(outcomes) if not o.compiled], [29])
        self.assertEqual(argument_mismatches(outcomes[30].value, ["30"]), [])

    def test_counts_the_calls(self):
        outcome = judge().run(module_head(vba_support=True),
                              [statement_case("twice", 'MsgBox "a"\nMsgBox "b"')])[0]
        self.assertEqual(argument_mismatches(outcome.value, ["b"]),
                         ["MsgBox was called 2 times, not once"])


class Vb4Statements(JudgedTest):
    """Today's statements, read with VBASupport as VB reads them."""

    def test_table(self):
        self.judge_statements(table("vb4"))

    def test_random_settings(self):
        self.judge_statements(random_rows("vb4"))


def main():
    global TOOL
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--tool", required=True)
    options, rest = parser.parse_known_args()
    TOOL = options.tool
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

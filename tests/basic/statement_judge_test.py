"""LibreOffice Basic judges the code that tarvix-statement prints: it must compile and evaluate to
exactly the message, style, title, help file and context asked for, and answer-handling code
must take the branch of the answer it gets.

usage: /usr/bin/python3 statement_judge_test.py --tool PATH [TestClass ...]

Random settings come from a fixed seed, printed with every failure; TARVIX_JUDGE_SEED picks
another one.
"""

import random

import judged_test
from basic_judge import BasicJudge, Case, JudgeError
from judged_test import (JudgedTest, continuations_within, judge, lines_within,
                         no_raw_control_characters, result_job, statement_job)
from msgbox_recorder import argument_mismatches, module_head, result_case, statement_case
from statement_rows import (CONTROL_MESSAGE_PIECES, CONTROL_PIECES, CONTROL_TABLE, DIALECTS,
                            MESSAGE, SEED, random_rows, table)
from statement_tool import BUTTON_SETS, HELP_CONTEXTS, Settings, run_tool

RANDOM_CASES = 300
RESULT_FORMS = ("if", "select", "assign")


def tearDownModule():
    judged_test.close_judge()


class JudgeSelfTest(JudgedTest):
    """The judge sees what LibreOffice refuses and what wrong code gives."""

    def test_refuses_a_statement_that_opens_with_plus_in_either_mode(self):
        opens_with_plus = 'MsgBox +chr( 13)+"x" , MB_ICONSTOP , "Dialog"'
        bare_term = 'MsgBox chr( 13)+"x" , MB_ICONSTOP , "Dialog"'
        for vba_support in (False, True):
            refused, called, bare = judge().run(module_head(vba_support), [
                statement_case("statement", opens_with_plus, as_call=False),
                statement_case("call", opens_with_plus),
                statement_case("bare term", bare_term, as_call=False)])
            self.assertFalse(refused.compiled, f"VBASupport {vba_support}")
            for outcome in called, bare:
                self.assertEqual(argument_mismatches(outcome.value, ["\rx", 16, "Dialog"]), [],
                                 f"VBASupport {vba_support}")

    def test_knows_the_vb_constants_only_with_vba_support(self):
        # Without Option Explicit they would be empty variables and every style silently 0.
        code = 'MsgBox "x" , vbCritical+vbYesNo , "T" , "H.HLP" , IDH_SAVE'
        expected = ["x", 20, "T", "H.HLP", HELP_CONTEXTS["IDH_SAVE"]]
        plain, vba = (judge().run(module_head(vba_support), [statement_case("c", code)])[0]
                      for vba_support in (False, True))
        self.assertEqual(argument_mismatches(vba.value, expected), [])
        self.assertRegex(plain.failure, "Variable not defined.*\n.*vbCritical")

    def test_runs_none_of_the_machines_extensions(self):
        # An installed libreoffice-tarvix would otherwise take part in every judgement.
        self.assertEqual(judge().extension_location("org.ombrel.tarvix"), "")

    def test_sees_a_wrong_value(self):
        outcome = judge().run(module_head(vba_support=False),
                              [statement_case("c", 'MsgBox "x"+chr( 10) , MB_YESNO')])[0]
        self.assertEqual(argument_mismatches(outcome.value, ["x\r", 4]),
                         ["message is 'x\\n' (VarType 8), expected 'x\\r'"])

    def test_tells_left_out_arguments_from_empty_ones(self):
        cases = {'MsgBox "a" ,  , "" , "F" , ': ["a", None, "", "F", None],
                 'MsgBox "a" , 0 ,  , "F" , 0': ["a", 0, None, "F", 0],
                 'MsgBox "a" , 1 , "b" , "c" , 2 , 3': ["a", 1, "b", "c", 2, 3]}
        outcomes = judge().run(module_head(vba_support=True),
                               [statement_case(code, code) for code in cases])
        for (code, expected), outcome in zip(cases.items(), outcomes):
            self.assertEqual(argument_mismatches(outcome.value, expected), [], code)
        self.assertEqual(argument_mismatches(outcomes[0].value, ["a", 0, "", "F", 0]),
                         ["style is left out, expected 0", "help context is left out, expected 0"])

    def test_names_the_one_case_that_does_not_compile(self):
        codes = [f'MsgBox "{n}"' for n in range(40)]
        codes[29] = 'MsgBox "unclosed'
        outcomes = judge().run(module_head(vba_support=True),
                               [statement_case(str(n), c) for n, c in enumerate(codes)])
        self.assertEqual([n for n, o in enumerate(outcomes) if not o.compiled], [29])
        self.assertEqual(argument_mismatches(outcomes[30].value, ["30"]), [])

    def test_counts_the_calls(self):
        outcome = judge().run(module_head(vba_support=True),
                              [statement_case("twice", 'MsgBox "a"\nMsgBox "b"')])[0]
        self.assertEqual(argument_mismatches(outcome.value, ["b"]),
                         ["MsgBox was called 2 times, not once"])

    def test_marks_the_branch_that_ran(self):
        code = ('Select Case MsgBox("q" , vbYesNoCancel)\n    Case vbYes\n\n    Case vbNo\n\n'
                '    Case vbCancel\n\nEnd Select\n'
                'If MsgBox("q" , vbYesNoCancel) = vbNo Then\n\nEnd If\n'
                'Dim Answer As VbMsgBoxResult\nAnswer = MsgBox("q" , vbYesNoCancel)')
        outcomes = judge().run(module_head(vba_support=True),
                               [result_case(str(answer), code, answer) for answer in (6, 7, 2)])
        self.assertEqual([o.value[0] for o in outcomes], [3, 3, 3])
        self.assertEqual([o.value[2] for o in outcomes], ["0;6;", "1;Then;7;", "2;2;"])

    def test_stops_a_case_that_never_ends(self):
        with BasicJudge(call_limit_seconds=2) as own:
            with self.assertRaisesRegex(JudgeError, "did not finish within 2 s.*endless"):
                own.run("Option Explicit\n", [Case("endless", "    Do\n    Loop", "0")])


class Vb4Statements(JudgedTest):
    """Today's statements, read with VBASupport as VB reads them."""

    def test_table(self):
        self.judge_jobs(statement_job(*row) for row in table("vb4"))

    def test_random_settings(self):
        self.judge_jobs(statement_job(*row)
                        for row in random_rows("vb4", RANDOM_CASES, "statement"))


class DialectStatements(JudgedTest):
    """VB6 statements with VBASupport, and LibreOffice's own, run as statements without it."""

    def test_table(self):
        self.judge_jobs(statement_job(*row) for dialect in ("vb6", "libreoffice")
                        for row in table(dialect))

    def test_random_settings(self):
        self.judge_jobs(statement_job(*row) for dialect in ("vb6", "libreoffice")
                        for row in random_rows(dialect, RANDOM_CASES, "statement"))


class ControlCharacters(JudgedTest):
    """Every control character but tab comes out as a chr term, in every dialect."""

    def test_table(self):
        self.judge_jobs(statement_job(*row, text_checks=[no_raw_control_characters])
                        for dialect in DIALECTS for row in table(dialect, CONTROL_TABLE))

    def test_random_settings(self):
        self.judge_jobs(statement_job(*row, text_checks=[no_raw_control_characters])
                        for dialect in DIALECTS
                        for row in random_rows(dialect, 100, "control", pieces=CONTROL_PIECES,
                                               message_pieces=CONTROL_MESSAGE_PIECES))


def result_table(dialect):
    """Every button set, with a message that opens with a chr term, and VB6's Help button."""
    for buttons in BUTTON_SETS:
        yield f"{dialect} {buttons}", Settings(message='"Save"\r\nnow?', dialect=dialect,
                                               icon="question", buttons=buttons)
    yield from table(dialect, [("help file", dict(message=MESSAGE, buttons="yes-no",
                                                  help_file="A.HLP", context="IDH_SAVE"))])
    if dialect == "vb6":
        yield f"{dialect} Help button", Settings(message=MESSAGE, dialect=dialect,
                                                 buttons="yes-no-cancel",
                                                 flags=("--help-button",))


class ResultCode(JudgedTest):
    """`--result` code calls MsgBox once and takes the branch of each possible answer."""

    def test_every_button_set(self):
        self.judge_jobs(result_job(*row, form) for dialect in DIALECTS for form in RESULT_FORMS
                        for row in result_table(dialect))

    def test_random_settings(self):
        self.judge_jobs(result_job(*row, form) for dialect in DIALECTS for form in RESULT_FORMS
                        for row in random_rows(dialect, 40, f"result-{form}"))


WORDS = " ".join(f"word{n}" for n in range(600))
# Messages past one line, one literal past the line, and ones past 24 continuations, with the
# line limit for each.
LONG_MESSAGES = [
    ("words past 24 continuations", dict(message=WORDS), 80),
    ("line breaks past 24 continuations", dict(message="ab\r\n" * 400), 80),
    ("quotes only", dict(message='"' * 300), 80),
    ("one literal longer than the line", dict(message="x" * 500), 80),
    ("letters beyond ASCII", dict(message="Grüße 中文 😀 " * 200), 80),
    ("just over the limit", dict(message="y" * 60), 80),
    ("past 24 continuations of 1023", dict(message="z\r\n" * 2500), 1023),
]
# A style sum that fits on a line stays whole; one longer than a line is cut before a `+`.
LONG_STYLES = [
    ("words and a style sum", dict(message=WORDS[:700], icon="question", buttons="yes-no-cancel",
                                   default_button="2", modality="system"), 80),
    ("a literal cut at blanks, ending in a sum", dict(message="a few words " * 30,
                                                      icon="exclamation", buttons="ok-cancel"), 81),
]
LONG_VB6_STYLES = [
    ("every flag, a sum longer than a line",
     dict(message=WORDS[:300], icon="information", buttons="retry-cancel", default_button="4",
          modality="system", flags=("--help-button", "--set-foreground", "--right",
                                    "--rtl-reading")), 80),
]
LONG_TITLES = [
    ("long title", dict(message="m", title='T"' * 150), 80),
    ("long help file", dict(message="m", help_file="H" * 2500, context="1"), 80),
]


def long_table(dialect, rows):
    for name, row, limit in rows:
        for named, settings in table(dialect, [(name, row)]):
            yield named, settings, limit


def random_long_rows(dialect, count, purpose):
    limits = random.Random(f"{SEED}-{purpose}-limits-{dialect}")
    for name, settings in random_rows(dialect, count, purpose, longest=400):
        yield name, settings, limits.choice([80, 81, 100, 132, 255, 1023])


class LongLineTest(JudgedTest):
    def judge_long(self, rows, form=None):
        """`--max-line N` code must give what the one-line form gives, with no line longer than
        N and no statement of more than 24 continuations."""
        jobs = []
        for name, settings, limit in rows:
            extra = ("--max-line", str(limit))
            checks = [lines_within(limit), continuations_within(24)]
            if form is None:
                jobs.append(statement_job(name, settings, extra, checks))
                jobs.append(statement_job(f"{name}, one line", settings))
            else:
                jobs.append(result_job(name, settings, form, extra, checks))
        return self.judge_jobs(jobs)


class LongLines(LongLineTest):
    """Messages too long for a line."""

    def test_table(self):
        runs = self.judge_long(row for dialect in DIALECTS
                               for row in long_table(dialect, LONG_MESSAGES))
        self.assertTrue(any("Dim Msg As String" in run.code for run in runs),
                        "no case built the message up in a variable")

    def test_random_settings(self):
        self.judge_long(row for dialect in DIALECTS
                        for row in random_long_rows(dialect, 60, "long"))

    def test_style_sums(self):
        self.judge_long([*(row for dialect in DIALECTS for row in long_table(dialect, LONG_STYLES)),
                         *long_table("vb6", LONG_VB6_STYLES)])

    def test_two_long_messages_in_one_procedure(self):
        """Each build-up declares its variables, so two of them need names of their own: under
        the same name, the second declaration does not compile."""
        first = dict(message=WORDS, title="First " * 400)
        second = dict(message="Second line\r\n" * 300, title="Second")
        for dialect in DIALECTS:
            settings = [next(table(dialect, [(name, row)]))[1]
                        for name, row in (("first", first), ("second", second))]
            named = [self.two_messages(settings, ("--variable", "First"), ("--variable", "Second")),
                     self.two_messages(settings, ("--variable", "Msg2"), ())]
            same = self.two_messages(settings, (), ())
            outcomes = judge().run(module_head(vba_support=dialect != "libreoffice"),
                                   [case for case, _ in named] + [same[0]])
            for (case, code), outcome in zip(named, outcomes):
                with self.subTest(dialect=dialect, case=case.name):
                    self.assertIsNone(outcome.failure, code)
                    for recorded, one in zip(outcome.value, settings):
                        self.assertEqual(argument_mismatches(recorded, one.expected_arguments()),
                                         [], code)
            with self.subTest(dialect=dialect, case="the same names twice"):
                self.assertFalse(outcomes[-1].compiled, same[1])

    def two_messages(self, settings, *variables):
        """One case that runs the code of both settings, built up under the variables given,
        and records each call."""
        codes = []
        for one, variable in zip(settings, variables):
            run = run_tool(judged_test.tool, one, ("--max-line", "80", *variable))
            self.assertEqual(run.status, 0, run.error)
            self.assertIn(" As String", run.code)
            codes.append(run.code)
        as_call = settings[0].dialect != "libreoffice"
        first, second = (statement_case("", code, as_call) for code in codes)
        body = (first.body + "\n    Dim FirstCall\n    FirstCall = Array(CallCount, Recorded)\n"
                + second.body)
        name = " and ".join(" ".join(v) or "Msg" for v in variables)
        return Case(name, body, "Array(FirstCall, Array(CallCount, Recorded))"), "\n".join(codes)

    def test_with_result_code(self):
        for form in RESULT_FORMS:
            self.judge_long((row for dialect in DIALECTS
                             for row in random_long_rows(dialect, 10, f"long-{form}")), form)


class LongTitleAndHelpFile(LongLineTest):
    """A title or help file too long for 24 continuations of its own."""

    def test_table(self):
        self.judge_long(row for dialect in DIALECTS for row in long_table(dialect, LONG_TITLES))


if __name__ == "__main__":
    judged_test.main()

"""LibreOffice Basic judges `tarvix-statement --rewrite`: a MsgBox call as people write it, and
the call that Tarvix writes in its place, must show the same box: the same message, style,
title, help file and context, with the same answer taken by the code around it. Converted to
LibreOffice Basic, the call must show the same box without VBASupport, but for the help file and
context, which are left out. Texts are compared line by line, in Python: a CR LF, a lone CR and a
lone LF are one line break each.

usage: /usr/bin/python3 rewrite_judge_test.py --tool PATH [TestClass ...]

Random calls come from a fixed seed, printed with every failure; TARVIX_JUDGE_SEED picks another
one.
"""

import concurrent.futures
import dataclasses
import os
import re
import unittest

import judged_test
from basic_judge import BasicJudge, JudgeError, Outcome
from call_rows import TABLE, random_calls, written
from judged_test import SHOWN_FAILURES, clip, judge
from msgbox_recorder import (ARGUMENT_NAMES, left_out_shown, module_head,
                             opening_plus_after_empty_text, shown_arguments, stand_in_modules,
                             text_lines, written_case)
from statement_rows import SEED
from statement_tool import ToolRun, run_rewrite

RANDOM_CALLS = 600
HELP_ARGUMENTS = ("help file", "help context")

_plain_office = None


def office(vba_support):
    """Code with VBASupport and code without it run in offices of their own: once an office has
    run code with VBASupport, its plain Basic knows VBA's functions too (ChrW, AscW), which
    would hide a conversion that leans on them."""
    global _plain_office
    if vba_support:
        return judge()
    if _plain_office is None:
        _plain_office = BasicJudge().__enter__()
    return _plain_office


def tearDownModule():
    judged_test.close_judge()
    if _plain_office is not None:
        _plain_office.close()


def run_code(codes, vba_support, modules=True, in_office=None):
    """The outcome of each piece of code, run as written, each answering 1."""
    return (in_office or office(vba_support)).run(
        module_head(vba_support), [written_case(str(n), code, 1) for n, code in enumerate(codes)],
        stand_in_modules(vba_support) if modules else None)


def differences(want, got, left_out=()):
    """What `got` shows unlike `want`, as sentences; the arguments in `left_out` must be absent."""
    if got is None:
        return ["MsgBox was not called exactly once"]
    problems = []
    for name in want.keys() | got.keys():
        wanted = left_out_shown(name) if name in left_out else want.get(name)
        if got.get(name) != wanted:
            problems.append(f"{name} shows {_shown(got.get(name))}, not {_shown(wanted)}")
    return sorted(problems)


def _shown(value):
    if isinstance(value, tuple) and all(isinstance(line, str) for line in value):
        return " / ".join(map(repr, value)) if len(value) > 1 else repr(value[0])
    return "nothing" if value is None else repr(value)


class CallJudgeSelfTest(unittest.TestCase):
    """What LibreOffice makes of the forms of VBA code that the suite runs, and what the judge
    counts as the same box."""

    def test_knows_no_vba_library_without_the_stand_in(self):
        # So the judge runs VBA.MsgBox as written against a stand-in module named VBA; real
        # LibreOffice runs such a call in neither mode.
        code = 'VBA.MsgBox "x", 4'
        for vba_support in (False, True):
            bare = run_code([code], vba_support, modules=False)[0]
            self.assertRegex(bare.failure, "Basic runtime error")
            stood_in = run_code([code], vba_support)[0]
            self.assertEqual(shown_arguments(stood_in.value)["style"], 4)

    def test_takes_chr_named_arguments_and_or_in_either_mode(self):
        codes = ['MsgBox Chr$(65) & Chr(66) & CHR$( 67 )',
                 'MsgBox Title:="T", Buttons:=MB_ICONSTOP Or MB_YESNO, Prompt:="p"',
                 'MsgBox "x", (&H10 + &O4) Or 256']
        plain, vba = (run_code(codes, vba_support) for vba_support in (False, True))
        self.assertEqual([o.value for o in plain], [o.value for o in vba])
        self.assertEqual(shown_arguments(plain[0].value)["message"], ("ABC",))
        self.assertEqual(shown_arguments(plain[1].value)["title"], ("T",))
        self.assertEqual([shown_arguments(o.value)["style"] for o in plain], [0, 20, 276])

    def test_knows_chrw_without_vba_support_only_once_vba_code_ran(self):
        # So LibreOffice's own calls never use ChrW, and the plain office runs no VBA code.
        code = 'MsgBox ChrW(8364) & ChrW$(20013)'
        with BasicJudge() as fresh:
            before, vba, after = (run_code([code], vba_support, in_office=fresh)[0]
                                  for vba_support in (False, True, False))
        self.assertRegex(before.failure, "procedure not defined.*\n.*ChrW")
        for outcome in vba, after:
            self.assertEqual(shown_arguments(outcome.value)["message"], ("€中",))

    def test_knows_the_vb_text_constants_only_with_vba_support(self):
        # vbNewLine is LF on Linux, VBA's CR LF: the judge compares texts line by line.
        code = 'MsgBox "a" & vbCrLf & "b" & vbCr & vbLf & vbNewLine & vbTab & vbNullString'
        plain, vba = (run_code([code], vba_support)[0] for vba_support in (False, True))
        self.assertRegex(plain.failure, "Variable not defined.*\n.*vbCrLf")
        self.assertEqual(vba.value[1][0], (8, "a\r\nb\r\n\n\t"))

    def test_reads_chr_above_127_through_a_code_page_with_vba_support(self):
        # Which is why the generated code gives Chr codes below 128 only, and ChrW the rest;
        # Chr of a code page's letters is left to the C++ tests.
        plain, vba = (run_code(['MsgBox Chr(233)'], vba_support)[0]
                      for vba_support in (False, True))
        self.assertEqual(plain.value[1][0], (8, "é"))
        self.assertNotEqual(vba.value[1][0], (8, "é"))

    def test_passes_arguments_skipped_by_named_ones_as_empty(self):
        # VBA passes them as missing; the judge counts Empty as left out.
        for vba_support in (False, True):
            outcome = run_code(['MsgBox "Mixed", Title:="T"'], vba_support)[0]
            self.assertEqual(outcome.value[1][1], (0, None))
            self.assertEqual(shown_arguments(outcome.value)["style"], 0)

    def test_compiles_some_statements_only_with_vba_support(self):
        # A parenthesised message before more arguments; neither mode takes MsgBox without a
        # blank after it, which VBA's editor would add, so the generator always writes one and
        # the C++ tests read the call without it.
        codes = ['MsgBox ("x"), 4', 'MsgBox"x"']
        plain, vba = (run_code(codes, vba_support) for vba_support in (False, True))
        self.assertEqual([o.compiled for o in plain], [False, False])
        self.assertEqual([o.compiled for o in vba], [True, False])

    def test_compiles_an_opening_plus_only_after_an_empty_text(self):
        codes = ['MsgBox +chr( 13)+"x" , 16', 'VBA.msgbox  +chr( 13)', 'Dim a\na = 1: MsgBox +"y"']
        for vba_support in (False, True):
            plain = run_code(codes, vba_support)
            self.assertEqual([o.compiled for o in plain], [False, False, False])
            mended = run_code([opening_plus_after_empty_text(c) for c in codes], vba_support)
            self.assertEqual([shown_arguments(o.value)["message"] for o in mended],
                             [("", "x"), ("", ""), ("y",)])

    def test_compares_texts_line_by_line_and_left_out_as_default(self):
        def shown(*arguments):
            return shown_arguments((1, [a if a == ("missing",) else (8 if isinstance(a, str)
                                                                    else 3, a)
                                        for a in arguments]))
        missing = ("missing",)
        crlf = shown("a\r\nb", 0, "", missing, missing, missing)
        self.assertEqual(differences(crlf, shown("a\rb", missing, missing, missing, missing,
                                                 missing)), [])
        self.assertEqual(differences(crlf, shown("a\nb", 0, missing, "", 0, missing)), [])
        self.assertEqual(differences(crlf, shown("a\r\rb", 4, "", missing, missing, missing)),
                         ["message shows 'a' / '' / 'b', not 'a' / 'b'", "style shows 4, not 0"])
        self.assertEqual(differences(crlf, shown("a\rb", 0, "", "", 3, missing)), [])
        self.assertEqual(differences(crlf, shown("a\rb", 0, "", "H", 3, 1), HELP_ARGUMENTS),
                         ["help context shows 3, not 0", "help file shows 'H', not ''",
                          "sixth argument shows (3, 1), not nothing"])


@dataclasses.dataclass
class Trial:
    """One written call, the tool's runs on it, and what LibreOffice and the checks found."""

    call: object
    rewritten: ToolRun
    converted: ToolRun
    problems: list = dataclasses.field(default_factory=list)

    def report(self):
        parts = [f"{self.call.name} ({self.call.dialect}):", clip(self.call.code),
                 "rewritten as:", clip(self.rewritten.code)]
        if self.converted.status == 0:
            parts += ["converted to LibreOffice Basic as:", clip(self.converted.code)]
        return "\n".join(parts + self.problems)


def _before_the_call(code):
    """The code before the call, which no written call or generated one names MsgBox in."""
    return code[:re.search("(vba\\.)?msgbox", code, re.IGNORECASE).start()]


def _stand_ins(vba_support):
    """VBA's library for code with VBASupport; LibreOffice Basic must run as it is, where there
    is none."""
    return stand_in_modules(vba_support) if vba_support else None


def _runnable(rewritten, vba_support):
    """Tarvix's VB code as LibreOffice compiles it; its LibreOffice Basic must compile as it is."""
    return opening_plus_after_empty_text(rewritten) if vba_support else rewritten


def _sub(run, number):
    """The run of the tool, with the body of the module's Sub `number` for its code."""
    body = re.search(f"^Sub Written{number}\\(\\)\n(.*?)\nEnd Sub$", run.code,
                     re.MULTILINE | re.DOTALL)
    return dataclasses.replace(run, code=body[1] if body else "(no such Sub)")


def _tool_runs(call):
    return (run_rewrite(judged_test.tool, call.code),
            run_rewrite(judged_test.tool, call.code, ("--dialect", "libreoffice")))


class RewrittenCalls(unittest.TestCase):
    """Each call and Tarvix's rewriting of it, in its own dialect and in LibreOffice's."""

    maxDiff = None

    def judge_calls(self, calls):
        calls = list(calls)
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
            trials = [Trial(call, *runs) for call, runs in zip(calls, pool.map(_tool_runs, calls))]
        # (trial, which run, vba_support, code); the original comes first for each trial.
        runs = []
        for trial in trials:
            vba_support = trial.call.dialect != "libreoffice"
            if trial.rewritten.status != 0:
                trial.problems.append(f"--rewrite ended with status {trial.rewritten.status}: "
                                      f"{trial.rewritten.error.strip()}")
                continue
            if not trial.rewritten.code.startswith(_before_the_call(trial.call.code)):
                trial.problems.append("the code before the call changed")
            runs += [(trial, "original", vba_support, trial.call.code),
                     (trial, "rewritten", vba_support, _runnable(trial.rewritten.code,
                                                                 vba_support))]
            self._check_conversion(trial, runs)
        shown = self._run(runs)
        for trial in trials:
            self._compare(trial, shown.get(id(trial), {}))
        self._report(trials)

    def _report(self, trials):
        failures = [trial.report() for trial in trials if trial.problems]
        if failures:
            self.fail(f"{len(failures)} of {len(trials)} calls failed (seed {SEED}):\n\n"
                      + "\n\n".join(failures[:SHOWN_FAILURES]))

    def judge_module(self, calls):
        """The calls, each in a Sub of its own in one module, rewritten and converted by one
        run of `--all` each, must show what each showed alone."""
        module = "".join(f"Sub Written{n}()\n{call.code}\nEnd Sub\n"
                         for n, call in enumerate(calls))
        rewritten, converted = (run_rewrite(judged_test.tool, module, ("--all", *extra))
                                for extra in ((), ("--dialect", "libreoffice")))
        for run in rewritten, converted:
            self.assertEqual(run.status, 0, run.error)
        vba_support = calls[0].dialect != "libreoffice"
        shown = [{} for _ in calls]
        for which, text, mode in (("original", module, vba_support),
                                  ("rewritten", _runnable(rewritten.code, vba_support),
                                   vba_support),
                                  ("converted", converted.code, False)):
            cases = [written_case(f"{call.name}, {which}", f"Written{n}", call.answer)
                     for n, call in enumerate(calls)]
            try:
                outcomes = office(mode).run(module_head(mode) + text, cases, _stand_ins(mode))
            except JudgeError as error:
                if "does not compile" not in str(error):
                    raise
                outcomes = [Outcome(compiled=False)] * len(calls)
            for each, outcome in zip(shown, outcomes):
                each[which] = outcome.failure or (shown_arguments(outcome.value), outcome.value[2])
        trials = [Trial(call, _sub(rewritten, n), _sub(converted, n))
                  for n, call in enumerate(calls)]
        for trial, each in zip(trials, shown):
            self._compare(trial, each)
        self._report(trials)

    def _check_conversion(self, trial, runs):
        converted = trial.converted
        if trial.call.dialect == "vb6":
            # Every generated and written VB6 call has a value LibreOffice has no constant for.
            if converted.status == 0:
                trial.problems.append("converted to LibreOffice Basic a VB6-only value")
            elif len(converted.error.strip().split("\n")) != 1:
                trial.problems.append(f"refused the conversion in more than one line: "
                                      f"{converted.error!r}")
        elif converted.status != 0:
            trial.problems.append(f"--dialect libreoffice ended with status {converted.status}: "
                                  f"{converted.error.strip()}")
        elif trial.call.convertible:
            runs.append((trial, "converted", False, converted.code))

    def _run(self, runs):
        """{id(trial): {which run: the arguments it showed, or why it showed none}}."""
        shown = {}
        for vba_support in (False, True):
            chosen = [run for run in runs if run[2] == vba_support]
            cases = [written_case(f"{trial.call.name}, {which}", code, trial.call.answer)
                     for trial, which, _, code in chosen]
            outcomes = office(vba_support).run(module_head(vba_support), cases,
                                               _stand_ins(vba_support))
            for (trial, which, _, _), outcome in zip(chosen, outcomes):
                shown.setdefault(id(trial), {})[which] = (
                    outcome.failure or (shown_arguments(outcome.value), outcome.value[2]))
        return shown

    def _compare(self, trial, shown):
        original = shown.get("original")
        if original is None:
            return
        if isinstance(original, str) or original[0] is None:
            trial.problems.append(f"the original {original or 'did not call MsgBox once'}")
            return
        if trial.call.expected is not None:
            expected = {name: text_lines(value) if isinstance(value, str) else value
                        for name, value in zip(ARGUMENT_NAMES, trial.call.expected)}
            trial.problems += [f"the original's {p}" for p in differences(expected, original[0])]
        for which in ("rewritten", "converted"):
            if which not in shown:
                continue
            if isinstance(shown[which], str):
                trial.problems.append(f"the {which} code {shown[which]}")
                continue
            arguments, taken = shown[which]
            left_out = HELP_ARGUMENTS if which == "converted" else ()
            trial.problems += [f"the {which} call's {p}"
                               for p in differences(original[0], arguments, left_out)]
            if taken != original[1]:
                trial.problems.append(f"the {which} code took {taken!r}, "
                                      f"the original {original[1]!r}")
        had_help = any(original[0][name] != left_out_shown(name) for name in HELP_ARGUMENTS)
        if "converted" in shown and had_help and not trial.converted.error.strip():
            trial.problems.append("left the help arguments out without a warning")

    def test_table(self):
        self.judge_calls(TABLE)

    def test_table_with_cr_lf_line_ends(self):
        # Code from a Windows module, as VBA exports it.
        self.judge_calls(written(f"{call.name}, CR LF", call.code.replace("\n", "\r\n"),
                                 call.dialect, call.answer, call.convertible)
                         for call in TABLE if "\n" in call.code)

    def test_whole_modules(self):
        for dialect in ("vb4", "libreoffice"):
            with self.subTest(dialect=dialect):
                self.judge_module([call for call in TABLE
                                   if call.dialect == dialect and call.convertible])

    def test_random_calls(self):
        self.judge_calls(random_calls(RANDOM_CALLS, "rewrite"))


if __name__ == "__main__":
    judged_test.main()

"""The frame of the judge's tests: run the tool for many jobs, judge every job's cases in one
LibreOffice, and report each failing job with its command line, its code and what was wrong."""

import argparse
import concurrent.futures
import dataclasses
import os
import sys
import unittest

from basic_judge import BasicJudge
from msgbox_recorder import argument_mismatches, module_head, result_case, statement_case
from statement_rows import SEED
from statement_tool import run_tool

# Failures shown in full; the rest are only counted.
SHOWN_FAILURES = 8

tool = None  # the tarvix-statement under test, set by the test program
_judge = None


def judge():
    """The one LibreOffice of this process, started at first use."""
    global _judge
    if _judge is None:
        _judge = BasicJudge().__enter__()
    return _judge


def close_judge():
    if _judge is not None:
        _judge.close()


@dataclasses.dataclass
class Job:
    """One run of the tool and how to judge its code.

    `read(run)` gives the problems seen in the text itself and the cases to run, each as
    (label, Case, check), where check(value) gives the problems in the case's value.
    """

    name: str
    settings: object
    extra: tuple
    read: object


def statement_job(name, settings, extra=(), text_checks=()):
    """The statement must record exactly the arguments its settings ask for."""

    def read(run):
        # LibreOffice's code must compile as the statement it is, not only as a call.
        as_call = settings.dialect != "libreoffice"
        expected = settings.expected_arguments()
        problems = [p for check in text_checks for p in check(run.code)]
        try:
            case = statement_case(name, run.code, as_call)
        except ValueError as error:
            return problems + [str(error)], []
        return problems, [("", case, lambda value: argument_mismatches(value, expected))]

    return Job(name, settings, tuple(extra), read)


def result_job(name, settings, form, extra=(), text_checks=()):
    """Run against each answer of its buttons, the code must take that answer's branch, and
    against an answer that stands for a button's, that button's."""
    answers = settings.answers()

    def read(run):
        problems = [p for check in text_checks for p in check(run.code)]
        case_lines = sum(line.lstrip().startswith("Case ") for line in run.code.split("\n"))
        if form == "select" and case_lines != len(answers):
            problems.append(f"{case_lines} Case lines for {len(answers)} buttons")
        cases = []
        for answer, meant in settings.answers_meant():
            taken = {"if": ["Then"] if meant == answers[0] else [],
                     "select": [str(answers.index(meant))],
                     "assign": [str(meant)]}[form]
            case = result_case(f"{name}, answer {answer}", run.code, answer)
            cases.append((f"answer {answer}", case, _result_check(settings, form, taken)))
        return problems, cases

    return Job(name, settings, ("--result", form, *extra), read)


def _result_check(settings, form, expected_branches):
    expected = settings.expected_arguments()

    def check(value):
        problems = argument_mismatches(value, expected)
        branches = [b for b in value[2].split(";") if b]
        if branches != expected_branches:
            problems.append(f"ran {_branches(form, branches)}, expected "
                            f"{_branches(form, expected_branches)}")
        return problems

    return check


def _branches(form, markers):
    if not markers:
        return "no branch"
    names = {"if": lambda m: "the If body",
             "select": lambda m: f"the body of Case line {int(m) + 1}",
             "assign": lambda m: f"Answer = {m}"}[form]
    return ", ".join(names(m) for m in markers)


def lines_within(limit):
    """Counted in characters; LibreOffice takes lines of any length, so it cannot tell."""
    def check(code):
        return [f"line {number} has {len(line)} characters, more than {limit}"
                for number, line in enumerate(code.split("\n"), 1) if len(line) > limit]
    return check


def continuations_within(limit):
    """LibreOffice takes any number of continuations, VB only 24 in one statement."""
    def check(code):
        runs, run = [], 0
        for line in code.split("\n"):
            run = run + 1 if line.endswith(" _") else 0
            runs.append(run)
        most = max(runs, default=0)
        return [f"a statement has {most} line continuations, more than {limit}"] \
            if most > limit else []
    return check


def no_raw_control_characters(code):
    """Editors cut a line at NUL and show escapes as garbage; only tab may stand raw."""
    raw = sorted({c for c in code if (c < " " and c not in "\t\n") or c == "\x7f"})
    return [f"the code holds raw control characters {raw!r}"] if raw else []


def run_tools(jobs):
    """Runs the tool for every job side by side; the results come in job order."""
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        return list(pool.map(lambda job: run_tool(tool, job.settings, job.extra), jobs))


def clip(text, most=1500):
    return text if len(text) <= most else f"{text[:most]}... ({len(text) - most} more characters)"


class JudgedTest(unittest.TestCase):
    maxDiff = None

    def judge_jobs(self, jobs):
        jobs = list(jobs)
        runs = run_tools(jobs)
        problems = [[] for _ in jobs]
        groups = {}
        for index, (job, run) in enumerate(zip(jobs, runs)):
            if run.status != 0:
                problems[index].append(f"exit status {run.status}: {run.error.strip()}")
                continue
            seen, cases = job.read(run)
            problems[index] += seen
            head = module_head(vba_support=job.settings.dialect != "libreoffice")
            groups.setdefault(head, []).extend((index, *case) for case in cases)
        for head, items in groups.items():
            outcomes = judge().run(head, [case for _, _, case, _ in items])
            for (index, label, _, check), outcome in zip(items, outcomes):
                found = [outcome.failure] if outcome.failure else check(outcome.value)
                problems[index] += [f"{label}: {p}" if label else p for p in found]
        failures = [f"{job.name}: {clip(job.settings.describe(job.extra))}\n{clip(run.code)}\n"
                    + "\n".join(found)
                    for job, run, found in zip(jobs, runs, problems) if found]
        if failures:
            shown = "\n\n".join(failures[:SHOWN_FAILURES])
            self.fail(f"{len(failures)} of {len(jobs)} jobs failed (seed {SEED}):\n\n{shown}")
        return runs


def main():
    """Runs the calling module's tests against the tarvix-statement that --tool names."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--tool", required=True)
    options, rest = parser.parse_known_args()
    global tool
    tool = options.tool
    unittest.main(module="__main__", argv=[sys.argv[0], *rest], verbosity=2)

"""Each program's command line as a user meets it. Its bash completion, as Tab runs it, offers
every long option that the program's --help lists, the names that an option takes, and files
where the program takes one; an option it does not know is refused with one line that names the
program.

usage: command_line_test.py --completions DIR PROGRAM=PATH ... [unittest arguments]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
DIALECTS = ["vb4", "vb6", "libreoffice"]

completions = None  # the folder of the completion files, set by main
programs = {}  # program name to the build's executable


def complete(program, words, folder=None):
    """What Tab offers after `words` (the last one the word being typed) on `program`'s line."""
    script = f"""
        source {BASH_COMPLETION}
        source "$1/$2"
        shift 2
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${{#COMP_LINE}}
        function=$(complete -p "$1" | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p')
        "$function" "$1" "${{COMP_WORDS[COMP_CWORD]}}" "${{COMP_WORDS[COMP_CWORD - 1]}}"
        printf '%s\\n' "${{COMPREPLY[@]}}"
    """
    run = subprocess.run(["bash", "-c", script, "bash", completions, program, program, *words],
                         capture_output=True, text=True, cwd=folder, check=True)
    return [line for line in run.stdout.split("\n") if line]


def run_program(program, *args):
    """The program's run; the registration that `tarvix` makes at every start goes to a folder of
    the test's own."""
    with tempfile.TemporaryDirectory() as windir:
        return subprocess.run([programs[program], *args], capture_output=True, text=True,
                              env={**os.environ, "WINDIR": windir})


def help_options(program):
    """The long options that --help lists."""
    run = run_program(program, "--help")
    return sorted(set(re.findall(r"--[a-z][a-z0-9-]*", run.stdout)))


class UnknownOptions(unittest.TestCase):
    def test_are_refused_with_one_line_that_names_the_program(self):
        for program in programs:
            with self.subTest(program):
                run = run_program(program, "--bogus")
                self.assertNotEqual(run.returncode, 0)
                self.assertEqual(run.stdout, "")
                self.assertEqual(run.stderr,
                                 f"{program}: The following argument was not expected: --bogus\n")


class Completion(unittest.TestCase):
    def test_offers_every_option_that_help_lists(self):
        for program in programs:
            with self.subTest(program):
                offered = complete(program, ["--"])
                self.assertEqual([o for o in help_options(program) if o not in offered], [])

    def test_offers_the_names_an_option_takes(self):
        cases = [
            ("tarvix", ["--dialect", ""], DIALECTS),
            ("tarvix-host", ["--dialect", ""], DIALECTS),
            ("tarvix-host", ["--dialect", "v"], ["vb4", "vb6"]),
            ("tarvix-statement", ["--dialect", ""], DIALECTS),
            ("tarvix-statement", ["--result", ""], ["statement", "if", "select", "assign"]),
            ("tarvix-statement", ["-b", "yes"], ["yes-no-cancel", "yes-no"]),
            ("tarvix-statement", ["--variable", ""], []),
            ("tarvix", ["--statement", ""], []),
        ]
        for program, words, expected in cases:
            with self.subTest(f"{program} {' '.join(words)}"):
                self.assertEqual(complete(program, words), expected)

    def test_offers_files_where_the_program_takes_one(self):
        cases = [
            ("tarvix-host", ["Mod"], ["Module1.bas"]),
            ("tarvix-host", ["--dialect", "vb6", "Mod"], ["Module1.bas"]),
            ("tarvix-host", ["--bridge", "Mod"], []),
            ("tarvix-statement", ["--rewrite", "Mod"], ["Module1.bas"]),
            ("tarvix", ["Mod"], []),
        ]
        with tempfile.TemporaryDirectory() as folder:
            open(os.path.join(folder, "Module1.bas"), "w").close()
            for program, words, expected in cases:
                with self.subTest(f"{program} {' '.join(words)}"):
                    self.assertEqual(complete(program, words, folder), expected)


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--completions", required=True)
    options, rest = parser.parse_known_args()
    global completions
    completions = os.path.abspath(options.completions)
    while rest and "=" in rest[0]:
        name, path = rest.pop(0).split("=", 1)
        programs[name] = path
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

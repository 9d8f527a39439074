"""What the documents say of the programs holds: the README's usage block of tarvix-statement is
its --help, its install command installs the packages that it names and no others, the help
file writes the chr( n) terms as the statement does, and the manual pages keep such code whole on
one line at every width a terminal may have.

usage: documentation_test.py --source DIR --build DIR --tool PATH [unittest arguments]
"""

import argparse
import concurrent.futures
import fnmatch
import os
import re
import shlex
import subprocess
import sys
import unittest

source = build = tool = None  # set by main

# Terminal widths at which the manual pages are read.
WIDTHS = range(40, 141)
# Code that a manual page shows inside its sentences, which a line break would cut in two.
UNBREAKABLE = ['" _"', "chr( 13)", "chr( 34)"]


def read(*path):
    with open(os.path.join(source, *path), encoding="utf-8") as file:
        return file.read()


def run_tool(*args, stdin=""):
    return subprocess.run([tool, *args], input=stdin, capture_output=True, text=True,
                          check=True).stdout


def code_block_after(text, heading):
    """The first fenced block after `heading`, without its fences."""
    rest = text[text.index(heading):]
    match = re.search(r"^```[a-z]*\n(.*?)^```$", rest, re.MULTILINE | re.DOTALL)
    return match.group(1)


def packages():
    """Each binary package of debian/control with the files a package build writes for it: its
    own, and the debug symbols that Debian adds for an architecture-dependent one."""
    version = re.match(r"\S+ \(([^)]+)\)", read("debian", "changelog")).group(1)
    found = {}
    for stanza in read("debian", "control").split("\n\n"):
        name = re.search(r"^Package: (\S+)", stanza, re.MULTILINE)
        if name:
            any_architecture = re.search(r"^Architecture: any", stanza, re.MULTILINE)
            arch = "amd64" if any_architecture else "all"
            found[name.group(1)] = f"{name.group(1)}_{version}_{arch}.deb"
            if any_architecture:
                found[f"{name.group(1)}-dbgsym"] = f"{name.group(1)}-dbgsym_{version}_{arch}.deb"
    return found


def manual_page(page, width, locale):
    run = subprocess.run(["man", "--warnings", "-l", os.path.join(build, "man", page)],
                         capture_output=True, text=True, check=True,
                         env={**os.environ, "LC_ALL": locale, "MANWIDTH": str(width),
                              "MANROFFSEQ": "", "MAN_KEEP_FORMATTING": ""})
    return run.stdout, run.stderr


class Readme(unittest.TestCase):
    def test_shows_the_usage_that_help_prints(self):
        usage = code_block_after(read("README.md"), "## `tarvix-statement`")
        self.assertEqual(usage, run_tool("--help"))

    def test_installs_the_packages_it_names_and_not_the_debug_symbols(self):
        block = code_block_after(read("README.md"), "## Install")
        line = next(line for line in block.split("\n") if "apt-get install" in line)
        globs = [word.removeprefix("./build-package/") for word in shlex.split(line)
                 if word.startswith("./build-package/")]
        built = packages()
        # Each glob names one package, as apt-get needs a file for each.
        matched = [sorted(name for name, file in built.items() if fnmatch.fnmatch(file, glob))
                   for glob in globs]
        self.assertEqual(matched, [[name] for name in built if "-dbgsym" not in name])


class HelpFile(unittest.TestCase):
    def test_writes_the_terms_of_a_text_as_the_statement_does(self):
        written = set(re.findall(r"chr\([^)]*\)", run_tool("-", stdin='a\n"b')))
        self.assertEqual(written, {"chr( 13)", "chr( 34)"})
        shown = re.findall(r"chr\([^)]*\)", read("app", "tarvixtl.hlp"), re.IGNORECASE)
        self.assertTrue(shown)
        self.assertEqual([term for term in shown if term not in written], [])


class ManualPages(unittest.TestCase):
    def test_keep_code_on_one_line_at_every_width(self):
        readings = [(page, locale, width) for page in ("tarvix.1", "tarvix-statement.1",
                                                       "tarvix-host.1")
                    for locale in ("C.UTF-8", "C") for width in (1000, *WIDTHS)]
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            pages = dict(zip(readings, pool.map(lambda r: manual_page(r[0], r[2], r[1]), readings)))
        for (page, locale, width), (text, warnings) in pages.items():
            wide = pages[page, locale, 1000][0]
            with self.subTest(page=page, locale=locale, width=width):
                self.assertEqual(warnings, "")
                for code in UNBREAKABLE:
                    self.assertEqual(text.count(code), wide.count(code), code)

    def test_show_the_code_that_the_statement_page_describes(self):
        text, _ = manual_page("tarvix-statement.1", 80, "C.UTF-8")
        for code in UNBREAKABLE:
            self.assertIn(code, text)


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--tool", required=True)
    options, rest = parser.parse_known_args()
    global source, build, tool
    source, build, tool = options.source, options.build, options.tool
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

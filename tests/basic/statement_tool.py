"""Runs tarvix-statement on a set of choices and says what the code it prints must evaluate to."""

import dataclasses
import shlex
import subprocess

# Documented Windows message-box style values, the truth the generated code is held to.
ICONS = {"critical": 16, "question": 32, "exclamation": 48, "information": 64, "none": 0}
BUTTON_SETS = {"ok": 0, "ok-cancel": 1, "abort-retry-ignore": 2, "yes-no-cancel": 3,
               "yes-no": 4, "retry-cancel": 5}
DEFAULT_BUTTONS = {"1": 0, "2": 256, "3": 512, "4": 768}
MODALITIES = {"application": 0, "system": 4096}
VB6_FLAGS = {"--help-button": 16384, "--set-foreground": 65536, "--right": 524288,
             "--rtl-reading": 1048576}
# The answers of each set's buttons in button order (IDOK 1 ... IDNO 7); Help gives none.
ANSWERS = {"ok": [1], "ok-cancel": [1, 2], "abort-retry-ignore": [3, 4, 5],
           "yes-no-cancel": [6, 7, 2], "yes-no": [6, 7], "retry-cancel": [4, 2]}
IDCANCEL = 2
# LibreOffice's own MsgBox answers Esc with 0 where the documented box answers Cancel
# (tests/libreoffice/ shows it), so its code must take 0 for Cancel.
LIBREOFFICE_ESC_ANSWER = 0
# Named help contexts that the test module declares as constants.
HELP_CONTEXTS = {"IDH_SAVE": 1234, "IDH_OPEN": 77, "IDH_Big_Topic": 65000}

DEFAULT_TITLE = "Dialog"


@dataclasses.dataclass
class Settings:
    """One run's choices. `title` None leaves the tool's default; `context` None gives no -c."""

    message: str
    dialect: str = "vb4"
    icon: str = "critical"
    buttons: str = "ok"
    default_button: str = "1"
    modality: str = "application"
    title: str | None = None
    help_file: str = ""
    context: str | None = None
    flags: tuple = ()

    def arguments(self):
        """The command line; the message goes by standard input, which can carry any text."""
        args = ["-", "-i", self.icon, "-b", self.buttons, "-d", self.default_button,
                "-M", self.modality, *self.flags]
        if self.dialect != "vb4":
            args[:0] = ["--dialect", self.dialect]
        # "--option=VALUE" keeps a value that begins with "-" from reading as an option.
        if self.title is not None:
            args.append(f"--title={self.title}")
        if self.help_file:
            args.append(f"--help-file={self.help_file}")
        if self.context is not None:
            args.append(f"--context={self.context}")
        return args

    def standard_input(self):
        # The tool drops one final line end of standard input, and CR LF counts as one.
        return (self.message + "\r\n").encode()

    def style(self):
        return (ICONS[self.icon] + BUTTON_SETS[self.buttons] + DEFAULT_BUTTONS[self.default_button]
                + MODALITIES[self.modality] + sum(VB6_FLAGS[f] for f in self.flags))

    def title_text(self):
        return DEFAULT_TITLE if self.title is None else self.title

    def answers(self):
        return ANSWERS[self.buttons]

    def answers_meant(self):
        """(answer, the button's answer it stands for) for everything the box can answer: each
        button's answer, and LibreOffice's 0 for Esc, which stands for Cancel."""
        meant = [(answer, answer) for answer in self.answers()]
        if self.dialect == "libreoffice" and IDCANCEL in self.answers():
            meant.append((LIBREOFFICE_ESC_ANSWER, IDCANCEL))
        return meant

    def expected_arguments(self):
        """The five MsgBox arguments, None for one left out (so that MsgBox takes its default)."""
        title = self.title_text()
        help_file = self.help_file if self.dialect != "libreoffice" else ""
        context = self.context if self.context is not None else "0"
        return [
            line_breaks_as_cr(self.message),
            self.style() or None,
            line_breaks_as_cr(title) or None,
            line_breaks_as_cr(help_file) or None,
            context_value(context) if help_file and context else None,
        ]

    def describe(self, extra=()):
        """A shell command that repeats the run (but for a NUL, which no argument can hold)."""
        command = " ".join(_shell_word(w) for w in ["tarvix-statement", *self.arguments(), *extra])
        return f"printf %s {_shell_word(self.standard_input().decode())} | {command}"


def _shell_word(word):
    """Quoted for bash; a word with control characters in $'...' form, so that they show."""
    if word.isprintable():
        return shlex.quote(word)
    named = {"\\": "\\\\", "'": "\\'", "\r": "\\r", "\n": "\\n", "\t": "\\t"}
    escaped = "".join(named.get(c, c if c.isprintable() else f"\\x{ord(c):02x}") for c in word)
    return f"$'{escaped}'"


def line_breaks_as_cr(text):
    """A line break of any kind is written as one chr( 13) term."""
    return text.replace("\r\n", "\r").replace("\n", "\r")


def context_value(context):
    return HELP_CONTEXTS[context] if context in HELP_CONTEXTS else int(context)


@dataclasses.dataclass
class ToolRun:
    code: str
    error: str
    status: int


def run_tool(tool, settings, extra=()):
    """Runs the tool; `code` is its standard output without the final line end."""
    run = subprocess.run([tool, *settings.arguments(), *extra], input=settings.standard_input(),
                         capture_output=True, timeout=60)
    code = run.stdout.decode("utf-8")
    return ToolRun(code.removesuffix("\n"), run.stderr.decode("utf-8", "replace"), run.returncode)


def run_rewrite(tool, code, extra=()):
    """`tool --rewrite -` on `code` given as a file's text, with its final line end."""
    run = subprocess.run([tool, "--rewrite", "-", *extra], input=(code + "\n").encode(),
                         capture_output=True, timeout=60)
    text = run.stdout.decode("utf-8", "replace")
    return ToolRun(text.removesuffix("\n"), run.stderr.decode("utf-8", "replace"), run.returncode)

"""The settings the judge tries: a table of hand-picked rows and random ones from a fixed seed."""

import os
import random

from statement_tool import BUTTON_SETS, HELP_CONTEXTS, ICONS, MODALITIES, VB6_FLAGS, Settings

SEED = int(os.environ.get("TARVIX_JUDGE_SEED", "20261220"))
DIALECTS = ("vb4", "vb6", "libreoffice")
MESSAGE = "Your Dialog Message here."

# The builder's documented edge cases and the texts that Basic reads specially.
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
    ("bare line feeds in title and help file",
     dict(message=MESSAGE, title="a\nb\n", help_file="\nH.HLP", context="1")),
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

# Every control character that must become a chr term: all but tab, CR and LF.
CONTROL_CHARACTERS = [chr(code) for code in [*range(32), 127] if chr(code) not in "\t\r\n"]

CONTROL_TABLE = [
    ("every control character", dict(message="".join(CONTROL_CHARACTERS))),
    ("NUL inside and at the ends", dict(message="\0a\0\0b\0")),
    ("escape sequence", dict(message="\x1b[31mred\x1b[0m\r\n")),
    ("control characters in title and help file",
     dict(message="x", title="\x01T\x7f\x1f", help_file="\x02H\x1b.HLP", context="1")),
]


def table(dialect, rows=None):
    """The rows that the dialect can take: no help file for LibreOffice, VB6's extras only for
    VB6."""
    if rows is None:
        rows = TABLE + (VB6_TABLE if dialect == "vb6" else [])
    for name, row in rows:
        if dialect == "libreoffice" and ("help_file" in row or "context" in row):
            row = {k: v for k, v in row.items() if k not in ("help_file", "context")}
        yield f"{dialect} {name}", Settings(dialect=dialect, **row)


# Pieces of text that Basic or the generator treats specially, and ordinary ones.
PIECES = ["a", "Hello", "x y", " ", "  ", '"', '""', "\r\n", "\r", "\n", "\t", "é", "Grüße",
          "€", "Ωμέγα", "中文", "😀", "'", "REM ", ":", " _", "_", "&", "+", ",", " , ", "(", ")",
          "chr( 13)", "\\", "=", "-", "0"]
MESSAGE_PIECES = PIECES + ["\n\n"]
# No NUL outside the message: a command-line argument cannot hold one.
CONTROL_PIECES = PIECES + [c for c in CONTROL_CHARACTERS if c != "\0"]
CONTROL_MESSAGE_PIECES = MESSAGE_PIECES + CONTROL_CHARACTERS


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
        settings.context = rng.choice([None, "", str(rng.randint(0, 32767)), *HELP_CONTEXTS])
    return settings


def random_rows(dialect, count, purpose, **options):
    """`purpose` gives each suite numbers of its own, so that adding one changes no other."""
    rng = random.Random(f"{SEED}-{purpose}-{dialect}")
    for number in range(count):
        yield f"{dialect} random {number}", random_settings(rng, dialect, **options)

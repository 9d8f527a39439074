"""MsgBox calls as people write them in their own code: a table of hand-written ones and a
generator of random ones, for the judge of `tarvix-statement --rewrite`."""

import dataclasses
import random

from statement_rows import SEED
from statement_tool import HELP_CONTEXTS


@dataclasses.dataclass
class WrittenCall:
    """Basic code that holds one MsgBox call, and what running it must give.

    `dialect` is the Basic the reader must see the call in, which also says how the code runs:
    VB4's and VB6's with VBASupport, LibreOffice's without. `convertible` is false when code
    outside the call, or kept inside it, needs VBA's constants or ChrW, so that only the call
    itself could be converted to LibreOffice Basic. `expected` (message, style, title, help file,
    context) is what the generator meant the call to show; the table leaves it to LibreOffice.
    """

    name: str
    dialect: str
    code: str
    answer: int = 1
    convertible: bool = True
    expected: tuple | None = None


def written(name, code, dialect="vb4", answer=1, convertible=True):
    return WrittenCall(name, dialect, code, answer, convertible)


SNAME = 'Dim sName As String\nsName = "report.txt"\n'

# Each form of call, spelling and argument that people write, one row for each; every row that
# compares an answer with VBA's vbYes-style names runs only in its own dialect.
TABLE = [
    # The forms of the call.
    written("statement", 'MsgBox "Saved."'),
    written("statement with style and title",
            'MsgBox "Delete the file?", vbQuestion + vbYesNo, "Delete"'),
    written("If on one line", 'If MsgBox("Save changes?", vbYesNo + vbQuestion, "Save") = vbYes '
            'Then Took "yes"', answer=6, convertible=False),
    written("If block with Else",
            'If MsgBox("Go on?", vbOKCancel) = 1 Then\n    Took "ok"\nElse\n    Took "other"\n'
            'End If', answer=2),
    written("Select Case", 'Select Case MsgBox("Retry?", vbAbortRetryIgnore + vbExclamation)\n'
            '    Case IDABORT: Took "abort"\n    Case IDRETRY: Took "retry"\n'
            '    Case Else: Took "ignore"\nEnd Select', answer=4),
    written("assignment", 'Dim x As Integer\nx = MsgBox("Continue?", vbYesNoCancel)\nTook x',
            answer=7),
    written("Call", 'Call MsgBox("Done.", vbInformation, "Report")'),
    written("qualified statement", 'VBA.MsgBox "Qualified", vbCritical'),
    written("qualified function",
            'If VBA.MsgBox("Sure?", vbYesNo) = 6 Then Took "yes"', answer=6),
    written("statement in parentheses", 'MsgBox ("Alone")'),
    # VBA reads the parentheses as the message's own; LibreOffice only with VBASupport.
    written("parenthesised message before a style", 'MsgBox ("First"), vbCritical'),
    # Letter case.
    written("lower case", 'msgbox "lower", VBCRITICAL + vbyesno, "t"'),
    written("upper case", 'MSGBOX "UPPER", VbExclamation'),
    written("mixed-case function", 'Dim x\nx = msgBOX("q", VBYESNO)\nTook x', answer=6),
    # Continuations, comments and statements around the call.
    written("continued statement", 'MsgBox "First part " & _\n       "second part", _\n'
            '       vbInformation + vbOKCancel, _\n       "Title"'),
    written("continued function", 'Dim x As Integer\nx = MsgBox( _\n    "Question?", _\n'
            '    vbQuestion Or vbYesNo)\nTook x', answer=7),
    written("comment after the call", "MsgBox \"Note\", vbInformation ' tell the user"),
    written("REM after the call", 'MsgBox "Note" REM the old way'),
    written("REM after the style", 'MsgBox "Note", vbInformation REM the old way'),
    written("REM after named arguments",
            'MsgBox Buttons:=vbYesNo, Prompt:="Go?" REM asked'),
    written("apostrophes in texts and comment",
            "MsgBox \"It's done\", vbOKOnly, \"Don't\" ' it's said"),
    written("between statements on one line", 'Dim a, b\na = 1: MsgBox "x": b = 2\nTook a + b'),
    written("If after a colon", 'Dim a\na = 1: If MsgBox("q", 4) = 6 Then a = 5\nTook a',
            answer=6),
    # Named arguments, left-out arguments.
    written("named arguments", 'MsgBox Prompt:="Named", Buttons:=vbCritical, Title:="T"'),
    written("named arguments backwards",
            'MsgBox Title:="Backwards", Buttons:=vbYesNo + vbQuestion, Prompt:="Order?"'),
    written("named arguments in a function", 'Dim x\nx = MsgBox(buttons:=vbOKCancel, '
            'prompt:="lower names")\nTook x', answer=2),
    written("positional then named", 'MsgBox "Mixed", Title:="T"'),
    written("named help arguments", 'MsgBox Prompt:="Help", Context:=IDH_SAVE, '
            'Buttons:=vbInformation, HelpFile:="APP.HLP", Title:="H"'),
    written("left-out style", 'MsgBox "No style", , "Title only"'),
    written("help file without style or title", 'MsgBox "Help only", , , "APP.HLP", 12'),
    written("help file without title", 'MsgBox "x", vbCritical, , "H.HLP", IDH_OPEN'),
    written("empty title", 'MsgBox "Empty title", vbCritical, ""'),
    written("empty message", 'MsgBox ""'),
    # Texts.
    written("doubled quotes", 'MsgBox "Say ""hello"" now", , """quoted"""'),
    written("& and +", 'MsgBox "a" & "b" + "c", vbOKOnly, "x" + "y"'),
    written("line-break constants", 'MsgBox "Line one" & vbCrLf & "Line two" & vbCr & "three" '
            '& vbLf & "four" & vbNewLine & "five"'),
    written("tab and null string",
            'MsgBox "Tab" & vbTab & "stop" & vbNullString, , "T" & vbNullString'),
    written("Chr forms", 'MsgBox "Quote: " & Chr(34) & "x" & Chr$(34) & Chr(13) & Chr$(10) & '
            'ChrW(8364) & ChrW$(20013) & CHR$( 65 )'),
    written("leading Chr", 'MsgBox Chr(13) & "leading break"'),
    written("text beyond ASCII", 'MsgBox "Grüße, 中文 €", , "Ωμέγα"'),
    # Styles.
    written("Or of constants", 'MsgBox "x", vbQuestion Or vbYesNo Or vbDefaultButton2'),
    written("parentheses in the style", 'MsgBox "x", (vbExclamation + vbRetryCancel) Or '
            'vbSystemModal'),
    written("decimal style", 'MsgBox "x", 16 + 4'),
    written("hexadecimal style", 'MsgBox "x", &H24'),
    written("octal, hexadecimal and decimal", 'MsgBox "x", &O20 + &H100 + 3'),
    written("zero constants", 'MsgBox "x", vbOKOnly + vbApplicationModal + vbDefaultButton1'),
    written("zero style", 'MsgBox "x", 0, "T"'),
    written("number Or constant", 'MsgBox "x", 4096 Or vbInformation'),
    # VB6's values.
    written("fourth default button", 'MsgBox "Fourth", vbAbortRetryIgnore + vbDefaultButton4',
            "vb6"),
    written("VB6 flags", 'MsgBox "Flags", vbInformation + vbMsgBoxSetForeground + '
            'vbMsgBoxRight', "vb6"),
    written("Help button with help file", 'MsgBox "Help button", vbYesNoCancel Or '
            'vbMsgBoxHelpButton, "H", "APP.HLP", 5', "vb6"),
    written("VB6 value as a number", 'MsgBox "As number", 768 + 2', "vb6"),
    written("VB6 flag in hexadecimal", 'MsgBox "Hex flag", &H100000 Or vbCritical', "vb6"),
    # LibreOffice's own constants.
    written("LibreOffice statement", 'MsgBox "LibreOffice", MB_ICONSTOP + MB_YESNO, "Title"',
            "libreoffice"),
    written("LibreOffice If", 'If MsgBox("LO?", MB_YESNO Or MB_ICONQUESTION) = IDYES Then '
            'Took "yes"', "libreoffice", answer=6),
    written("every kind of LibreOffice constant", 'MsgBox "x" & Chr(13) & "y", MB_DEFBUTTON2 + '
            'MB_OKCANCEL + MB_SYSTEMMODAL + MB_ICONINFORMATION', "libreoffice"),
    written("LibreOffice number and constant",
            'Dim x\nx = MsgBox("n", &H10 Or MB_RETRYCANCEL)\nTook x', "libreoffice", answer=4),
    written("LibreOffice lower case", 'msgbox "lower", mb_iconexclamation', "libreoffice"),
    written("LibreOffice named arguments", 'MsgBox Buttons:=MB_ICONSTOP, Prompt:="named"',
            "libreoffice"),
    written("LibreOffice zero constants", 'MsgBox "z", MB_OK + MB_DEFBUTTON1 + MB_APPLMODAL + '
            'MB_ICONSTOP', "libreoffice"),
    # Texts that are code: kept as they stand, with the variables the row defines.
    written("kept message", SNAME + 'MsgBox "File " & sName & " not found.", vbExclamation, '
            '"Open"'),
    written("kept title", 'Dim sApp As String\nsApp = "Ledger"\n'
            'MsgBox "Saved.", vbInformation, sApp & " 2.0"'),
    written("kept help file", 'Dim sHelp As String\nsHelp = "APP.HLP"\n'
            'MsgBox "Help", vbInformation, "T", sHelp, IDH_SAVE'),
    written("kept message with a VBA constant", SNAME + 'MsgBox "Line" & vbCrLf & sName',
            convertible=False),
    written("kept function result", SNAME + 'MsgBox "Now: " & UCase(sName) & "!"'),
    written("kept message in LibreOffice", SNAME + 'MsgBox "File " & sName, MB_ICONSTOP',
            "libreoffice"),
    written("kept message in a named argument", SNAME + 'MsgBox Title:=sName, Prompt:=sName'),
    # The lines that Tarvix itself writes to build a long message up.
    written("built-up message", 'Dim Msg As String\nMsg = "First line"\n'
            'Msg = Msg + Chr(13) + "Second line"\nMsgBox Msg, vbCritical, "Dialog"'),
    # Help files and contexts.
    written("named constant as context", 'MsgBox "x", vbCritical, "T", "A.HLP", IDH_Big_Topic'),
    written("path as help file", 'MsgBox "x", vbCritical, "T", "C:\\Help\\App.hlp", 1000'),
]


# The style's parts, one choice from each group: (value, VBA's name, LibreOffice's name), where
# None is a name the dialect lacks.
ICONS = [(16, "vbCritical", "MB_ICONSTOP"), (32, "vbQuestion", "MB_ICONQUESTION"),
         (48, "vbExclamation", "MB_ICONEXCLAMATION"), (64, "vbInformation", "MB_ICONINFORMATION")]
BUTTONS = [(0, "vbOKOnly", "MB_OK"), (1, "vbOKCancel", "MB_OKCANCEL"),
           (2, "vbAbortRetryIgnore", "MB_ABORTRETRYIGNORE"), (3, "vbYesNoCancel", "MB_YESNOCANCEL"),
           (4, "vbYesNo", "MB_YESNO"), (5, "vbRetryCancel", "MB_RETRYCANCEL")]
DEFAULT_BUTTONS = [(0, "vbDefaultButton1", "MB_DEFBUTTON1"), (256, "vbDefaultButton2",
                                                               "MB_DEFBUTTON2"),
                   (512, "vbDefaultButton3", "MB_DEFBUTTON3")]
MODALITIES = [(0, "vbApplicationModal", "MB_APPLMODAL"), (4096, "vbSystemModal",
                                                           "MB_SYSTEMMODAL")]
VB6_DEFAULT_BUTTON = (768, "vbDefaultButton4", None)
VB6_FLAGS = [(16384, "vbMsgBoxHelpButton", None), (65536, "vbMsgBoxSetForeground", None),
             (524288, "vbMsgBoxRight", None), (1048576, "vbMsgBoxRtlReading", None)]
ANSWERS = {1: "IDOK", 2: "IDCANCEL", 3: "IDABORT", 4: "IDRETRY", 5: "IDIGNORE", 6: "IDYES",
           7: "IDNO"}

# Characters for literals, and the codes given to Chr and ChrW: Chr only below 128, since with
# VBASupport LibreOffice maps Chr(128) and above through a code page, and ChrW only up to 65535
# and only in VBA's code, since LibreOffice's own Basic has no ChrW.
LITERAL_PIECES = ["a", "Hello", "x y", " ", '"', "é", "Grüße", "€", "中文", "😀", "'", ":", "_",
                  " _", "&", "+", ",", "(", ")", "REM", "\t", "0", "-", "\\"]
CHR_CODES = [13, 10, 34, 9, 65, 32, 39, 95]
CHRW_CODES = [8364, 20013, 233, 13, 34, 0x3A9]
VB_TEXT_CONSTANTS = {"vbCrLf": "\r\n", "vbCr": "\r", "vbLf": "\n", "vbNewLine": "\n",
                     "vbTab": "\t", "vbNullString": ""}
# Variables the generated code defines, and kept in the calls that use them.
VARIABLES = ["sName", "sPath", "strUser"]
ARGUMENT_KEYWORDS = ("Prompt", "Buttons", "Title", "HelpFile", "Context")


class CallGenerator:
    """Random calls in every dialect, spelling and form the table has, from one seeded source."""

    def __init__(self, rng):
        self._rng = rng

    def call(self, name):
        rng = self._rng
        dialect = rng.choice(["vb4", "vb6", "libreoffice"])
        self._vba = dialect != "libreoffice"
        self._variables = {}
        self._kept_vba_code = False
        message, message_value = self._text(rng.randint(1, 5))
        style, style_value = self._style(dialect)
        if dialect == "libreoffice" and (style is None or style == "0"):
            # A call that names no MB_ constant is VB4's to the reader, and to the judge.
            dialect = "vb4"
        arguments = [message, style]
        values = [message_value, style_value, "", "", 0]
        if rng.random() < 0.6:
            arguments.append(None)
            if rng.random() < 0.8:
                arguments[2], values[2] = self._text(rng.randint(1, 2))
        if self._vba and rng.random() < 0.3:
            while len(arguments) < 4:
                arguments.append(None)
            arguments[3], values[3] = self._text(rng.randint(1, 2))
            context = rng.choice([str(rng.randint(0, 32767)), *HELP_CONTEXTS])
            arguments.append(self._case(context))
            # A context beside an empty help file opens no help.
            values[4] = (HELP_CONTEXTS.get(context) or int(context)) if values[3] else 0
        code, answer = self._form(self._argument_list(arguments))
        definitions = "".join(f"Dim {variable} As String\n{variable} = {literal}\n"
                              for variable, (literal, _) in self._variables.items())
        return WrittenCall(name, dialect, definitions + code, answer,
                           not self._kept_vba_code, tuple(values))

    def _case(self, word):
        """Basic reads names in any letter case."""
        rng = self._rng
        choice = rng.random()
        if choice < 0.7:
            return word
        if choice < 0.8:
            return word.lower()
        if choice < 0.9:
            return word.upper()
        return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in word)

    def _blank(self, least=0):
        return " " * self._rng.choice([least, least, least + 1, least + 2] if least else [0, 1])

    def _join(self):
        """Between two terms: a blank or more, and at times a continuation."""
        if self._rng.random() < 0.12:
            return " _\n" + " " * self._rng.randint(0, 8)
        return self._blank(1)

    def _literal(self):
        rng = self._rng
        text = "".join(rng.choice(LITERAL_PIECES) for _ in range(rng.randint(0, 4)))
        return '"' + text.replace('"', '""') + '"', text

    def _term(self):
        """One term of a text: (its code, its kind, its value)."""
        rng = self._rng
        kind = rng.random()
        if kind < 0.2:
            code = rng.choice(CHR_CODES)
            spelled = self._case(rng.choice(["Chr", "Chr$"]))
            return f"{spelled}({self._blank()}{code}{self._blank()})", "chr", chr(code)
        if kind < 0.32 and self._vba:
            code = rng.choice(CHRW_CODES)
            return f"{self._case(rng.choice(['ChrW', 'ChrW$']))}({code})", "chrw", chr(code)
        if kind < 0.46 and self._vba:
            name = rng.choice(list(VB_TEXT_CONSTANTS))
            return self._case(name), "constant", VB_TEXT_CONSTANTS[name]
        if kind < 0.54:
            variable = rng.choice(VARIABLES)
            if variable not in self._variables:
                self._variables[variable] = self._literal()
            return variable, "variable", self._variables[variable][1]
        literal, value = self._literal()
        return literal, "literal", value

    def _text(self, terms):
        """A text of `terms` terms joined with & or +; one with a variable is kept whole."""
        parts = []
        for _ in range(terms):
            part = self._term()
            if part[0].lower() == "vbnewline" and "".join(p[2] for p in parts).endswith("\r"):
                # LibreOffice's vbNewLine is LF, which would join a CR before it into one line
                # break; VBA's, like vbCrLf, is one of its own.
                part = ("vbCrLf", "constant", "\r\n")
            parts.append(part)
        code = parts[0][0]
        for part, _, _ in parts[1:]:
            code += self._join() + self._rng.choice(["&", "&", "+"]) + self._blank(1) + part
        kinds = {kind for _, kind, _ in parts}
        if "variable" in kinds and kinds & {"constant", "chrw"}:
            self._kept_vba_code = True
        return code, "".join(value for _, _, value in parts)

    def _style(self, dialect):
        """The style as a sum: names or numbers in any order, with + or Or and parentheses."""
        rng = self._rng
        groups = [ICONS, BUTTONS, DEFAULT_BUTTONS, MODALITIES]
        chosen = [rng.choice(group) for group in groups if rng.random() < 0.6]
        if dialect == "vb6":
            vb6_only = ([VB6_DEFAULT_BUTTON] if rng.random() < 0.5 else []) + [
                flag for flag in VB6_FLAGS if rng.random() < 0.3]
            if not vb6_only:
                vb6_only = [rng.choice(VB6_FLAGS)]
            if VB6_DEFAULT_BUTTON in vb6_only:
                chosen = [part for part in chosen if part not in DEFAULT_BUTTONS]
            chosen += vb6_only
        value = sum(part[0] for part in chosen)
        if not chosen:
            return (None, 0) if rng.random() < 0.7 else ("0", 0)
        rng.shuffle(chosen)
        terms = [self._style_term(part, dialect) for part in chosen]
        if dialect == "libreoffice" and not any("MB_" in t.upper() for t in terms):
            terms[0] = self._case(chosen[0][2])
        if len(terms) > 2 and rng.random() < 0.3:
            start = rng.randrange(len(terms) - 1)
            end = rng.randint(start + 2, len(terms))
            terms[start] = "(" + self._blank() + terms[start]
            terms[end - 1] = terms[end - 1] + self._blank() + ")"
        code = terms[0]
        for term in terms[1:]:
            operator = self._case("Or") if rng.random() < 0.4 else "+"
            code += self._join() + operator + self._blank(1) + term
        return code, value

    def _style_term(self, part, dialect):
        rng = self._rng
        value, vba_name, libreoffice_name = part
        name = libreoffice_name if dialect == "libreoffice" else vba_name
        if value and rng.random() < 0.3:
            return rng.choice([str(value), f"&H{value:X}", f"&O{value:o}",
                               self._case(f"&h{value:x}")])
        return self._case(name)

    def _argument_list(self, arguments):
        """Positional with empty places for the ones left out, by name in any order, or the
        first few by place and the rest by name."""
        rng = self._rng
        comma = lambda: self._blank() + "," + (self._join() if rng.random() < 0.5 else " ")
        while arguments and arguments[-1] is None:
            arguments.pop()
        choice = rng.random()
        by_place = (len(arguments) if choice < 0.6 else 0 if choice < 0.85
                    else rng.randint(1, len(arguments)))
        parts = [argument or "" for argument in arguments[:by_place]]
        named = [(self._case(keyword) + self._blank() + ":=" + self._blank() + argument)
                 for keyword, argument in zip(ARGUMENT_KEYWORDS[by_place:], arguments[by_place:])
                 if argument is not None]
        rng.shuffle(named)
        parts += named
        return "".join(part + (comma() if n < len(parts) - 1 else "")
                       for n, part in enumerate(parts))

    def _form(self, arguments):
        """The call in one of the forms people write, with code before and after it."""
        rng = self._rng
        answer = rng.randint(1, 7)
        msgbox = ("VBA." if self._vba and rng.random() < 0.15 else "") + self._case("MsgBox")
        inner = self._blank() + arguments + self._blank()
        form = rng.choice(["statement", "statement", "call", "if", "select", "assign"])
        before = "Dim nBefore\nnBefore = 1: " if rng.random() < 0.15 else ""
        after = ""
        if form == "statement":
            line = f"{msgbox}{self._blank(1)}{arguments}"
        elif form == "call":
            line = f"{self._case('Call')} {msgbox}({inner})"
        elif form == "if":
            compared = rng.choice([str(answer), ANSWERS[answer], str(rng.randint(1, 7))])
            line = (f"{self._case('If')} {msgbox}({inner}) = {compared} {self._case('Then')} "
                    'Took "then"')
        elif form == "select":
            cases = rng.sample(sorted(ANSWERS), rng.randint(1, 3))
            line = (f"{self._case('Select Case')} {msgbox}({inner})\n"
                    + "".join(f"    Case {rng.choice([str(c), ANSWERS[c]])}: Took {c}\n"
                              for c in cases)
                    + '    Case Else: Took "else"\nEnd Select')
        else:
            before = "Dim nAnswer As Integer\n" + before
            line = f"nAnswer = {msgbox}({inner})"
            after = "\nTook nAnswer"
        if form in ("statement", "call", "assign") and rng.random() < 0.15:
            line += ": nAfter = 2"
            before = "Dim nAfter\n" + before
        if form != "select" and rng.random() < 0.2:
            line += rng.choice([" ' a comment", " REM remark", "' it's \"quoted\""])
        return before + line + after, answer


def random_calls(count, purpose):
    """`purpose` gives each test numbers of its own, so that adding one changes no other."""
    generator = CallGenerator(random.Random(f"{SEED}-{purpose}"))
    return [generator.call(f"random {number}") for number in range(count)]

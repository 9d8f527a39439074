"""Turns generated MsgBox code into judge cases that record the call instead of showing a box.

A statement `MsgBox ARGS` is run as `Call Recorder(ARGS)`: LibreOffice refuses the statement
form when ARGS opens with `+`, which VB accepts, but takes the same arguments in a call. The
function form `MsgBox(...)` of the answer-handling code reaches this module's own `MsgBox`,
which shadows the built-in one, records its arguments and returns the answer the case chose;
a marker put into each branch body shows which branch ran. Code as people write it runs as it
stands, through the same `MsgBox`, with a stand-in for VBA's library where it names `VBA.MsgBox`.
"""

import re

from basic_judge import Case
from statement_tool import HELP_CONTEXTS

ARGUMENT_NAMES = ("message", "style", "title", "help file", "help context", "sixth argument")

# Every argument is recorded as (VarType, value), or ("missing",) when left out, so that an
# empty argument is told apart from an empty string or a zero. A sixth parameter catches an
# argument too many.
_DECLARATIONS = """
Private Recorded As Variant
Private CallCount As Integer
Private Taken As String
Private ChosenAnswer As Integer

Sub Recorder(Optional Prompt, Optional Buttons, Optional Title, Optional HelpFile, _
             Optional Context, Optional Extra)
    CallCount = CallCount + 1
    Recorded = Array(Argument(Prompt), Argument(Buttons), Argument(Title), _
                     Argument(HelpFile), Argument(Context), Argument(Extra))
End Sub

Function MsgBox(Optional Prompt, Optional Buttons, Optional Title, Optional HelpFile, _
                Optional Context, Optional Extra) As Integer
    Call Recorder(Prompt, Buttons, Title, HelpFile, Context, Extra)
    MsgBox = ChosenAnswer
End Function

Sub Took(Branch)
    Taken = Taken & Branch & ";"
End Sub

Private Function Argument(Optional Value)
    If IsMissing(Value) Then
        Argument = Array("missing")
    Else
        Argument = Array(VarType(Value), Value)
    End If
End Function
"""

_NUMERIC_VARTYPES = (2, 3, 5)  # Integer, Long, and Double, which LibreOffice's sum of Longs gives
_STRING_VARTYPE = 8


def module_head(vba_support):
    """VB4 and VB6 code runs with VBASupport, where the vb constants exist; LibreOffice's without.

    Option Explicit always: a name the code leaves undeclared is an error, not an empty Variant.
    """
    options = ["Option Explicit"] + (["Option VBASupport 1"] if vba_support else [])
    constants = [f"Const {name} = {value}" for name, value in HELP_CONTEXTS.items()]
    return "\n".join(options + constants) + "\n" + _DECLARATIONS


def statement_case(name, code, as_call=True):
    """A case for statement code (one line or several), recording the statement's arguments.

    `as_call` False runs the statement as it stands, through the module's own MsgBox, which
    shows whether LibreOffice takes the statement form itself.
    """
    lines = code.split("\n")
    if as_call:
        start = next((i for i, line in enumerate(lines) if line.lstrip().startswith("MsgBox ")),
                     None)
        if start is None:
            raise ValueError("the code holds no MsgBox statement")
        end = next(i for i in range(start, len(lines)) if not lines[i].endswith(" _"))
        lines[start] = lines[start].replace("MsgBox ", "Call Recorder(", 1)
        lines[end] += ")"
    return Case(name, _body(lines), "Array(CallCount, Recorded)")


def result_case(name, code, answer):
    """A case for answer-handling code: its MsgBox call answers `answer`.

    A `Took` marker goes after every `Case` line (its number in the code, from 0) and after a
    line ending in `Then`; an assignment's variable is recorded at the end.
    """
    lines = []
    case_count = 0
    for line in code.split("\n"):
        lines.append(line)
        if line.lstrip().startswith("Case "):
            lines.append(f"Call Took({case_count})")
            case_count += 1
        elif line.endswith(" Then"):
            lines.append('Call Took("Then")')
    if any(line.lstrip().startswith("Answer = MsgBox(") for line in lines):
        lines.append("Call Took(Answer)")
    return Case(name, f"    ChosenAnswer = {answer}\n" + _body(lines),
                "Array(CallCount, Recorded, Taken)")


def _body(lines):
    return "    Recorded = Empty\n    CallCount = 0\n    Taken = \"\"\n" + "\n".join(lines)


def argument_mismatches(observed, expected):
    """What differs between a case's one recorded call and the expected arguments, as sentences."""
    calls, recorded = observed[:2]
    if calls != 1:
        return [f"MsgBox was called {calls} times, not once"]
    expected = list(expected) + [None] * (len(ARGUMENT_NAMES) - len(expected))
    problems = []
    for name, got, want in zip(ARGUMENT_NAMES, recorded, expected):
        if not _matches(got, want):
            shown = "left out" if got == ("missing",) else f"{got[1]!r} (VarType {got[0]})"
            wanted = "left out" if want is None else repr(want)
            problems.append(f"{name} is {shown}, expected {wanted}")
    return problems


def _matches(got, want):
    if want is None:
        return got == ("missing",)
    if got == ("missing",):
        return False
    var_type, value = got
    if isinstance(want, str):
        return var_type == _STRING_VARTYPE and value == want
    return var_type in _NUMERIC_VARTYPES and value == want


# LibreOffice's Basic knows no `VBA` library to qualify a call with, in either mode: `VBA.MsgBox`
# stops with "Variable not defined". A module of that name in the case's library stands in for
# it, so that code written for VBA runs as written and its arguments reach the recorder.
_VBA_STAND_IN = """
Function MsgBox(Optional Prompt, Optional Buttons, Optional Title, Optional HelpFile, _
                Optional Context, Optional Extra) As Integer
    MsgBox = Cases.MsgBox(Prompt, Buttons, Title, HelpFile, Context, Extra)
End Function
"""


def stand_in_modules(vba_support):
    """The modules besides the cases' own that code written for VBA calls into."""
    return {"VBA": ("Option VBASupport 1\n" if vba_support else "") + _VBA_STAND_IN}


# VB takes a statement whose first argument opens with `+`, as Tarvix writes a text that opens
# with chr( 13); LibreOffice compiles it in neither mode, but takes it after an empty text, which
# changes no value. Only the statement form: `MsgBox(+...)` and later arguments compile.
_OPENING_PLUS = re.compile(r"\b((?:VBA\.)?MsgBox) +\+", re.IGNORECASE)


def opening_plus_after_empty_text(code):
    """VB code as LibreOffice can compile it, with the same values."""
    return _OPENING_PLUS.sub(r'\1 ""+', code)


def written_case(name, code, answer):
    """A case for code as a person wrote it, run unchanged: its MsgBox, qualified or not, in any
    form, answers `answer`; whatever it passes to `Took` is recorded too."""
    return Case(name, f"    ChosenAnswer = {answer}\n" + _body(code.split("\n")),
                "Array(CallCount, Recorded, Taken)")


# What MsgBox takes for an argument left out. LibreOffice passes an argument that named ones
# after it skip as Empty rather than as missing, so Empty counts as left out too; an empty title
# or help file is one that Tarvix leaves out, and a context without a help file opens no help.
_LEFT_OUT = {"message": "", "style": 0, "title": "", "help file": "", "help context": 0}


def text_lines(text):
    """A text's lines, split at every CR LF, lone CR and lone LF alike: VBA's vbNewLine is CR LF
    where LibreOffice's on Linux is LF, and Tarvix writes a line break as chr( 13)."""
    return tuple(re.split("\r\n|\r|\n", text))


def left_out_shown(name):
    """What the box shows for the argument `name` when the call leaves it out."""
    value = _LEFT_OUT[name]
    return text_lines(value) if isinstance(value, str) else value


def shown_arguments(observed):
    """The arguments of a case's one recorded call as the box shows them, by name: texts as
    their lines, numbers as ints, left-out ones as MsgBox's defaults. A sixth argument is kept
    whatever it is, to be seen. None when MsgBox was not called exactly once."""
    calls, recorded = observed[:2]
    if calls != 1:
        return None
    shown = {}
    for name, argument in zip(ARGUMENT_NAMES, recorded):
        if name == "sixth argument":
            if argument != ("missing",):
                shown[name] = tuple(argument)
        elif argument == ("missing",) or argument[0] == 0:
            shown[name] = left_out_shown(name)
        else:
            value = argument[1]
            shown[name] = text_lines(value) if isinstance(value, str) else int(value)
    if shown["help file"] == left_out_shown("help file"):
        shown["help context"] = left_out_shown("help context")
    return shown

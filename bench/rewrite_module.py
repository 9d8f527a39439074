#!/usr/bin/env python3
"""Writes a Basic module of about SIZE bytes to standard output for bench/rewrite.sh: routines of
ordinary code, each with one MsgBox call in one of the forms the reader takes, in turn.

usage: rewrite_module.py SIZE
"""
import sys

CALLS = [
    '    MsgBox "Saved {n}.", vbInformation, "Tarvix"\n',
    '    If MsgBox("Delete {n}?", vbQuestion + vbYesNo + vbDefaultButton2, "Delete") = vbYes Then'
    ' Kill sFile\n',
    '    nAnswer = VBA.MsgBox("File " & sName & " is open.", vbExclamation + vbOKCancel)\n',
    '    MsgBox "A notice, line {n}" & _\n        " and its second half", 48, "Notice"\n',
    '    Call MsgBox("Stop {n}", MB_ICONSTOP + MB_OKCANCEL, "LibreOffice")\n',
    '    MsgBox "With help {n}", vbCritical, "Help", "APP.HLP", IDH_SAVE\n',
    '    Dim Msg As String\n    Msg = "First line {n}"+chr( 13)\n    Msg = Msg +"Second line"\n'
    '    MsgBox Msg , vbCritical , "Dialog"\n',
    '    Select Case MsgBox(Prompt:="Go on {n}?", Buttons:=vbYesNoCancel)\n'
    '        Case vbYes: Proceed\n    End Select\n',
]
ORDINARY = [
    "    Dim nCount As Integer\n",
    "    nCount = nCount + {n} ' MsgBox in a comment stays a comment\n",
    '    sText = "MsgBox ""{n}"" in a literal"\n',
    "    For i = 1 To {n}: total = total + i: Next i\n",
]

size = int(sys.argv[1])
parts = ["Option Explicit\n\n"]
written = len(parts[0])
n = 0
while written < size:
    body = "".join(ORDINARY[(n + k) % len(ORDINARY)] for k in range(4))
    routine = f"Sub Routine{n}()\n{body}{CALLS[n % len(CALLS)]}End Sub\n\n".format(n=n)
    parts.append(routine)
    written += len(routine)
    n += 1
sys.stdout.write("".join(parts))

"""Places in a module's text as the code pane gives and takes them, with no UNO: the statement
around a line, and columns counted in characters (code points) where LibreOffice counts UTF-16
units. Lines and columns here count from 0; the pipe's, from 1, are made at its edge."""

BLANKS = " \t"
# Line ends as they may come in a text to put in; the IDE makes each of them one line break.
_LINE_ENDS = ("\r\n", "\r")


def _word_part(c):
    # As the reader's lexer takes them: letters beyond ASCII count as letters.
    return c.isascii() and (c.isalnum() or c == "_") or not c.isascii()


def continues(line):
    """Whether `line` carries its statement on to the next line: it ends, but for blanks, in a
    `_` of code (not in a text or a comment) that does not end a name, as the reader takes it."""
    quoted = False
    at = 0
    while at < len(line):
        c = line[at]
        if c == '"':
            quoted = not quoted
        elif not quoted and c == "'":
            break
        elif not quoted and c.isalpha() and (at == 0 or not _word_part(line[at - 1])):
            end = at
            while end < len(line) and _word_part(line[end]):
                end += 1
            if line[at:end].lower() == "rem" and (at == 0 or line[at - 1] != "."):
                break
            at = end
            continue
        at += 1
    code = line[:at].rstrip(BLANKS)
    if quoted or not code.endswith("_"):
        return False
    return len(code) == 1 or not _word_part(code[-2])


def blank(line):
    return not line.strip(BLANKS)


def statement_lines(lines, line):
    """(first, last): the lines of the statement that holds line `line` of `lines` (a sequence
    of texts without line ends, which may raise LookupError for a line it cannot give). A blank
    line is a statement of its own, and never carries one on or is carried on to: VB takes a
    continuation before a blank line as the statement's end."""
    if blank(lines[line]):
        return line, line
    first = line
    while first > 0 and not blank(lines[first - 1]) and continues(lines[first - 1]):
        first -= 1
    last = line
    while last + 1 < len(lines) and continues(lines[last]) and not blank(lines[last + 1]):
        last += 1
    return first, last


def utf16_index(text, column):
    """The UTF-16 index of the character at `column` of `text`."""
    return column + sum(1 for c in text[:column] if ord(c) > 0xFFFF)


def column_of(text, index):
    """The column of the character at UTF-16 index `index` of `text` (within a pair's two units,
    the column of its character)."""
    units = 0
    for column, c in enumerate(text):
        units += 2 if ord(c) > 0xFFFF else 1
        if units > index:
            return column
    return len(text)


def one_line_end(text):
    """`text` with each line end a line feed, as the IDE holds it once put in."""
    for end in _LINE_ENDS:
        text = text.replace(end, "\n")
    return text


def after(line, column, text):
    """The place just after `text` (its line ends line feeds) when it starts at (line, column)."""
    breaks = text.count("\n")
    if not breaks:
        return line, column + len(text)
    return line + breaks, len(text) - text.rfind("\n") - 1


def shown(line, column, text):
    """(line, column, text) of what is shown selected once `text` (its line ends line feeds) is
    put in at (line, column): `text` less the line ends and blanks it begins with."""
    lead = len(text) - len(text.lstrip(BLANKS + "\n"))
    line, column = after(line, column, text[:lead])
    return line, column, text[lead:]

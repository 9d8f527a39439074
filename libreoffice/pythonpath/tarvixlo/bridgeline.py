"""One line of the pipe to `tarvix-host --bridge`: fields parted by tabs, with a tab, line feed or
backslash inside a field written \\t, \\n or \\\\, in UTF-8. The bridge's side is host/BridgeLine;
tests/host/bridge-lines.json holds the cases that both sides are tested against."""

_ESCAPES = {"t": "\t", "n": "\n"}


def encode(*fields):
    """The line of `fields`, with its line end, as bytes."""
    return ("\t".join(_escaped(f) for f in fields) + "\n").encode("utf-8")


def decode(raw):
    """The fields of the line `raw` (bytes, with or without its line end). A backslash before any
    other character stands for that character, and one at the end of a field for itself, so that
    no line is refused; bytes that are not UTF-8 become U+FFFD."""
    text = raw.decode("utf-8", "replace")
    if text.endswith("\n"):
        text = text[:-1]
    # Most lines have no escape at all: a listing of thousands of add-ins is read at once.
    if "\\" not in text:
        return text.split("\t")
    return [_unescaped(f) for f in text.split("\t")]


def _escaped(field):
    return field.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def _unescaped(field):
    if "\\" not in field:
        return field
    plain, i = [], 0
    while i < len(field):
        if field[i] == "\\" and i + 1 < len(field):
            i += 1
            plain.append(_ESCAPES.get(field[i], field[i]))
        else:
            plain.append(field[i])
        i += 1
    return "".join(plain)

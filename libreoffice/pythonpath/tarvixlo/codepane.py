"""The code pane of the Basic IDE: what its active module window holds around the cursor, and a
text put in place of a part of it, for `tarvix-host --bridge` to serve to the add-ins. Run on
LibreOffice's main thread; every answer is given, and none waits for the user.

What LibreOffice 7.4 gives here, as measured under Xvfb:
- The code window's accessibility tree (a text frame) has a paragraph for each line with its
  text, the cursor and its part of the selection (XAccessibleEditableText), but only for the lines
  in view, and of those not the last one while its end lies on the window's bottom edge, where
  moving the cursor down leaves it; so the module's last line is out of reach once the module is
  taller than the window. The vertical scroll bar beside it scrolls the window (XAccessibleValue,
  in pixels: its value and a paragraph's top give the paragraph's line), and a line out of view is
  read by scrolling there and back.
- A paragraph's setSelection works within its own line only, and its replaceText is two steps of
  the IDE's Undo, a deletion and an insertion; Paste over a selection is one.
- The IDE dispatches none of the commands that move or extend the cursor (.uno:GoDown,
  .uno:GoToStartOfDoc, .uno:GoRight...), but key presses posted through the toolkit
  (XToolkitRobot) reach the code window while it is its frame's focus window, as it is while the
  user works there, even with another program in front; its setFocus makes it that, but takes
  the keyboard from the program in front (the builder).
So a place on one line is selected through its paragraph, and one over several lines with
Shift+Up, Shift+End and Shift+Left from its end; the text goes in by .uno:Paste."""

import uno  # noqa: F401 (makes the com.sun.star imports work)
from com.sun.star.accessibility.AccessibleRole import (
    COMBO_BOX, LIST, MENU, MENU_BAR, PAGE_TAB_LIST, POPUP_MENU, SCROLL_BAR, STATUS_BAR, TABLE,
    TEXT_FRAME, TOOL_BAR, TREE)
from com.sun.star.accessibility.AccessibleStateType import EDITABLE, SHOWING
from com.sun.star.awt import KeyEvent
from com.sun.star.awt.Key import END, LEFT, UP
from com.sun.star.awt.KeyModifier import SHIFT
from com.sun.star.i18n.CharacterIteratorMode import SKIPCELL
from com.sun.star.lang import Locale
from com.sun.star.util import URL

from tarvixlo import clipboard, codetext, mainthread

NONE = "none"
_BASIC_IDE = "com.sun.star.script.BasicIDE"
# Parts of the IDE's window that hold no code window, left out of the search for it.
_ELSEWHERE = {COMBO_BOX, LIST, MENU, MENU_BAR, PAGE_TAB_LIST, POPUP_MENU, STATUS_BAR, TABLE,
              TOOL_BAR, TREE}


def _create(ctx, service):
    return ctx.ServiceManager.createInstanceWithContext(service, ctx)


def _ide_frame(ctx):
    modules = _create(ctx, "com.sun.star.frame.ModuleManager")
    frames = _create(ctx, "com.sun.star.frame.Desktop").getFrames()
    for index in range(frames.getCount()):
        frame = frames.getByIndex(index)
        try:
            if modules.identify(frame) == _BASIC_IDE:
                return frame
        except Exception:  # a frame without a component yet
            continue
    return None


def _showing(context):
    return context.getAccessibleStateSet().contains(SHOWING)


def _code_window(window):
    """The module window's code window (its XAccessible) and the context of its vertical scroll
    bar, below the IDE's container `window`; None while the IDE shows a dialog, or nothing."""
    pending = [window]
    while pending:
        context = pending.pop().getAccessibleContext()
        children = [context.getAccessibleChild(i) for i in range(context.getAccessibleChildCount())]
        children = [child for child in children if child is not None]
        for child in children:
            inner = child.getAccessibleContext()
            role = inner.getAccessibleRole()
            if role == TEXT_FRAME and _showing(inner):
                bars = [bar.getAccessibleContext() for bar in children
                        if bar.getAccessibleContext().getAccessibleRole() == SCROLL_BAR]
                return (child, bars[0]) if len(bars) == 1 else None
            if role not in _ELSEWHERE and _showing(inner):
                pending.append(child)
    return None


class _CodeWindow:
    """The lines of the IDE's active module window, as a sequence of texts without line ends.
    Reading one out of view scrolls the window to it; `restore` scrolls it back."""

    def __init__(self, frame, window, scroll_bar):
        self.frame = frame
        self.window = window  # the code window's XAccessible is its XWindow too
        self._text = window.getAccessibleContext()
        self._scroll = scroll_bar
        self._home = scroll_bar.getCurrentValue()
        self._height = 0
        self._shown = None  # (the first line in view, the paragraphs in view) until a scroll

    @classmethod
    def active(cls, ctx):
        frame = _ide_frame(ctx)
        found = frame and _code_window(frame.getContainerWindow())
        return cls(frame, *found) if found else None

    def editable(self):
        return self._text.getAccessibleStateSet().contains(EDITABLE)

    def _in_view(self):
        if self._shown is None:
            paragraphs = [self._text.getAccessibleChild(i).getAccessibleContext()
                          for i in range(self._text.getAccessibleChildCount())]
            if not paragraphs:
                raise LookupError("no line of the module is in view")
            bounds = paragraphs[0].getBounds()
            top = self._scroll.getCurrentValue() + bounds.Y
            if bounds.Height <= 0 or top % bounds.Height:
                raise LookupError("the module's lines are not all of one height")
            self._height = bounds.Height
            self._shown = (top // bounds.Height, paragraphs)
        return self._shown

    def _scroll_to(self, value):
        self._scroll.setCurrentValue(value)
        self._shown = None

    def __len__(self):
        self._in_view()
        return (self._scroll.getMaximumValue() + 1) // self._height

    def paragraph(self, line):
        """The accessible context of `line`, scrolled into view; LookupError when out of reach."""
        if not 0 <= line < len(self):
            raise LookupError(line)
        first, paragraphs = self._in_view()
        if not first <= line < first + len(paragraphs):
            # The line below the view is most often one left out on the bottom edge, which a
            # line's scroll brings in; any other is put on top.
            below = line == first + len(paragraphs)
            self._scroll_to(self._scroll.getCurrentValue() + self._height if below
                            else line * self._height)
            first, paragraphs = self._in_view()
            if not first <= line < first + len(paragraphs):
                raise LookupError(line)
        return paragraphs[line - first]

    def __getitem__(self, line):
        return self.paragraph(line).getText()

    def restore(self):
        if self._scroll.getCurrentValue() != self._home:
            self._scroll_to(self._home)

    def caret(self):
        """(line, UTF-16 index) of the cursor, looked for through the module when out of view."""
        found = self._caret_in_view()
        line = 0
        while found is None:
            self._scroll_to(line * self._height)
            first, paragraphs = self._in_view()
            if first + len(paragraphs) <= line:
                raise LookupError("the cursor is out of reach")
            found = self._caret_in_view()
            line = first + len(paragraphs)
        return found

    def _caret_in_view(self):
        first, paragraphs = self._in_view()
        for offset, paragraph in enumerate(paragraphs):
            index = paragraph.getCaretPosition()
            if index >= 0:
                return first + offset, index
        return None

    def part(self, line):
        """(start, end) of the UTF-16 indices of `line` that the selection holds."""
        paragraph = self.paragraph(line)
        ends = paragraph.getSelectionStart(), paragraph.getSelectionEnd()
        return min(ends), max(ends)

    def selection(self, caret):
        """((line, index), (line, index)) of the selected text, UTF-16 indices, from the first
        line with a part of it to the last; None when nothing but line ends is selected. A
        line whose part is empty may still lie inside the selection when it is empty itself, so
        those are passed over until a line shows where the selection ends."""
        lines = [caret] if self._holds(caret) else []
        for step in (-1, 1):
            line = caret + step
            try:
                while 0 <= line < len(self):
                    if self._holds(line):
                        lines.append(line)
                    elif self[line]:
                        break
                    line += step
            except LookupError:  # the module's last line, which is out of reach
                pass
        if not lines:
            return None
        first, last = min(lines), max(lines)
        return (first, self.part(first)[0]), (last, self.part(last)[1])

    def _holds(self, line):
        start, end = self.part(line)
        return start < end

    def text(self, start, end):
        """The text from `start` to `end`, (line, column) each, columns in characters; None when
        either lies outside the module or they are the wrong way round."""
        (first, start_column), (last, end_column) = start, end
        if not 0 <= first <= last < len(self) or start > end:
            return None
        lines = [self[line] for line in range(first, last + 1)]
        if not (0 <= start_column <= len(lines[0]) and 0 <= end_column <= len(lines[-1])):
            return None
        lines[-1] = lines[-1][:end_column]
        lines[0] = lines[0][start_column:]
        return "\n".join(lines)

    def select(self, line, start, end):
        """Selects columns `start` to `end` of `line`, the cursor at `end`."""
        text = self[line]
        self.paragraph(line).setSelection(codetext.utf16_index(text, start),
                                          codetext.utf16_index(text, end))


def selection(ctx):
    """The fields of the code-selection answer: the place's start and end, the cursor (line and
    column each, from 1) and its text; [NONE] when the IDE shows no module window, or cannot
    give them."""
    try:
        window = _CodeWindow.active(ctx)
        if window is None:
            return [NONE]
        try:
            return _selection(window)
        finally:
            window.restore()
    except Exception:  # the IDE closing meanwhile, or a line out of reach
        return [NONE]


def _selection(window):
    line, index = window.caret()
    caret = (line, codetext.column_of(window[line], index))
    chosen = window.selection(line)
    if chosen:
        (first, start), (last, end) = chosen
        start, end = (first, codetext.column_of(window[first], start)), (
            last, codetext.column_of(window[last], end))
        # Lines given up at the selection's ends, holding nothing of it but a line end, may
        # have had the cursor.
        cursor = end if caret >= end else start if caret <= start else caret
    else:
        first, last = codetext.statement_lines(window, line)
        start, end, cursor = (first, 0), (last, len(window[last])), caret
    text = window.text(start, end)
    return [str(n + 1) for n in (*start, *end, *cursor)] + [text]


def replace(ctx, fields, answer):
    """Puts the text in place of start to end (line and column each, from 1) when that place
    still holds the text expected, as one step of the IDE's Undo, and shows it selected less the
    line ends and blanks it begins with: the statement, which the clipboard holds afterwards,
    whether put in or not. `fields` are those of the code-replace line after its request.
    Calls `answer(replaced)` once: at once, or for a place over several lines once the IDE has
    taken the key presses that select it."""
    try:
        numbers = [int(field) - 1 for field in fields[:4]]
        expected, text = fields[4], codetext.one_line_end(fields[5])
    except (ValueError, IndexError):
        answer(False)
        return
    start, end = tuple(numbers[:2]), tuple(numbers[2:])

    def done(replaced):
        try:
            clipboard.put(ctx, codetext.shown(0, 0, text)[2])
        except Exception:  # the add-in's Copy put it there already
            pass
        answer(replaced)

    def selected():
        # The user may have typed or clicked while the key presses waited, so the selection is
        # checked against what it should be: its text, and the cursor at the place's start.
        try:
            window = _CodeWindow.active(ctx)
            if (window is None or window.caret() != cursor
                    or _selected_text(ctx, window.frame) != expected):
                done(False)
                return
            _put_in(ctx, window.frame, text)
            _show(ctx, start, text)
            done(True)
        except Exception:  # the IDE closing meanwhile
            done(False)

    try:
        window = _CodeWindow.active(ctx)
        if window is None or not window.editable() or window.text(start, end) != expected:
            done(False)
        elif start[0] == end[0]:
            window.select(start[0], start[1], end[1])
            _put_in(ctx, window.frame, text)
            _show(ctx, start, text)
            done(True)
        else:
            first = window[start[0]]
            cursor = (start[0], codetext.utf16_index(first, start[1]))
            _select_back(ctx, window, end, end[0] - start[0], first[start[1]:], selected)
    except Exception:  # the IDE closing meanwhile, or a line out of reach
        done(False)


def _select_back(ctx, window, anchor, lines, rest, then):
    """Selects from `anchor` (line, column) in `window` up `lines` lines to where that line's
    `rest` begins, with key presses, and calls `then()` once the IDE has taken them. They go to
    the IDE's focus window, the code window while the user works there; when they went elsewhere
    (the cursor stayed), the code window is given the focus, which may take the keyboard from
    another program, and they are pressed again.

    The IDE's Home goes to the line's first non-blank, or to its start when the cursor is there
    already, so the cursor goes to the line's end and back from it."""
    keys = [(UP, SHIFT)] * lines + [(END, SHIFT)] + [(LEFT, SHIFT)] * _cells(ctx, rest)
    text = window[anchor[0]]
    cursor = (anchor[0], codetext.utf16_index(text, anchor[1]))

    def press(window, focus):
        window.select(anchor[0], anchor[1], anchor[1])
        if focus:
            window.window.setFocus()
        toolkit = _create(ctx, "com.sun.star.awt.Toolkit")
        for code, modifiers in keys:
            event = KeyEvent()
            event.Source, event.KeyCode, event.Modifiers = window.window, code, modifiers
            toolkit.keyPress(event)
            toolkit.keyRelease(event)
        # Key presses are posted events, and this comes after them.
        mainthread.later(ctx, lambda: taken(focus))

    def taken(focused):
        try:
            window = _CodeWindow.active(ctx)
            if not focused and window is not None and window.caret() == cursor:
                press(window, True)
                return
        except Exception:  # the IDE closing meanwhile, which `then` finds too
            pass
        then()

    press(window, False)


def _dispatch(ctx, frame, command):
    url = URL()
    url.Complete = command
    _, url = _create(ctx, "com.sun.star.util.URLTransformer").parseStrict(url)
    dispatch = frame.queryDispatch(url, "", 0)
    if dispatch is None:
        raise LookupError(command)
    dispatch.dispatch(url, ())


def _selected_text(ctx, frame):
    _dispatch(ctx, frame, ".uno:Copy")
    return clipboard.text(ctx)


def _put_in(ctx, frame, text):
    """Puts `text` in place of the selection, as one step of the IDE's Undo."""
    if text:
        clipboard.put(ctx, text)
        _dispatch(ctx, frame, ".uno:Paste")
    else:
        _dispatch(ctx, frame, ".uno:Cut")


def _show(ctx, start, text):
    """Selects `text`, put in at `start`, less the line ends and blanks it begins with; where
    the IDE cannot, the cursor stays where Paste left it, after the text."""
    line, column, rest = codetext.shown(*start, text)
    end = codetext.after(line, column, rest)
    try:
        window = _CodeWindow.active(ctx)
        if window is None or not rest:
            return
        if line == end[0]:
            window.select(line, column, end[1])
        else:
            _select_back(ctx, window, end, end[0] - line, rest.split("\n")[0], lambda: None)
    except Exception:  # a line out of reach, or the IDE closing meanwhile
        pass


def _cells(ctx, text):
    """The presses of Left that take the IDE's cursor over `text`: one a character cell, as
    LibreOffice's break iterator makes them, by which its cursor moves."""
    iterator = _create(ctx, "com.sun.star.i18n.BreakIterator")
    locale = Locale("en", "US", "")
    at = cells = 0
    while at < len(text.encode("utf-16-le")) // 2:
        at, _ = iterator.nextCharacters(text, at, locale, SKIPCELL, 1, None)
        cells += 1
    return cells

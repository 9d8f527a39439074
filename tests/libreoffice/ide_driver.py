"""Works the Basic IDE of a LibreOfficeSession as a user would: its Add-Ins menu as the menu finds
its entries, its commands, and its windows through their accessibility tree."""

import uno  # noqa: F401 (makes the com.sun.star imports work)
import unohelper
from com.sun.star.accessibility.AccessibleRole import CHECK_BOX, MENU, MENU_BAR, PUSH_BUTTON
from com.sun.star.accessibility.AccessibleRole import ROW_HEADER
from com.sun.star.accessibility.AccessibleStateType import CHECKED, ENABLED, VISIBLE
from com.sun.star.frame import XStatusListener
from com.sun.star.util import URL

from lo_session import property_value, wait_for

MANAGER_TITLE = "Add-In Manager"
# The extension's Add-Ins menu, as its Addons.xcu defines it.
MENU_NODE = ("/org.openoffice.Office.Addons/AddonUI/OfficeMenuBarMerging/org.ombrel.tarvix/"
             "AddInsMenu/MenuItems/M1/Submenu")
WAIT_S = 30


def plain(text):
    """A menu or control text without its mnemonic mark."""
    return text.replace("~", "")


def context_of(accessible):
    """The accessible context of `accessible`, which may be one itself, as a grid's cells are."""
    try:
        return accessible.getAccessibleContext()
    except AttributeError:
        return accessible


def accessible_tree(window):
    """Every accessible context below `window`, itself first."""
    pending = [window.getAccessibleContext()]
    while pending:
        context = pending.pop()
        yield context
        for index in range(context.getAccessibleChildCount()):
            pending.append(context_of(context.getAccessibleChild(index)))


class _State(unohelper.Base, XStatusListener):
    """What a command's dispatch tells the menu of it."""

    def __init__(self):
        self.event = None

    def statusChanged(self, event):
        self.event = event

    def disposing(self, _event):
        pass


class IdeDriver:
    def __init__(self, session):
        self.session = session
        self.ide = session.open_basic_ide()

    def menu_entries(self):
        """(text, command) of each entry of the Add-Ins menu that it shows, as the menu finds them
        when it opens: the extension's entries, each shown, hidden or named as its dispatch tells,
        without opening the menu."""
        session = self.session
        provider = session.create("com.sun.star.configuration.ConfigurationProvider")
        menu = provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationAccess",
            (property_value("nodepath", MENU_NODE),))
        transformer = session.create("com.sun.star.util.URLTransformer")
        entries = []
        for name in sorted(menu.getElementNames()):
            node = menu.getByName(name)
            # LibreOffice leaves out an entry without a title.
            if node.URL == "private:separator" or not node.Title:
                continue
            url = URL()
            url.Complete = node.URL
            _parsed, url = transformer.parseStrict(url)
            dispatch = self.ide.queryDispatch(url, "", 0)
            if not dispatch:
                continue
            state = _State()
            dispatch.addStatusListener(state, url)
            dispatch.removeStatusListener(state, url)
            told = state.event.State if state.event else None
            if getattr(told, "bVisible", True) is False:
                continue
            entries.append((plain(told if isinstance(told, str) else node.Title), node.URL))
        return entries

    def menu_bar(self):
        """The titles of the IDE's menu bar, left to right."""
        window = self.ide.getContainerWindow()
        bar = next(c for c in accessible_tree(window) if c.getAccessibleRole() == MENU_BAR)
        return [plain(bar.getAccessibleChild(i).getAccessibleContext().getAccessibleName())
                for i in range(bar.getAccessibleChildCount())]

    def open_menu(self, title):
        """Opens the menu bar's menu `title` as a click would, and returns its entries' contexts
        by their texts (separators have none)."""
        window = self.ide.getContainerWindow()
        menu = next(c for c in accessible_tree(window)
                    if c.getAccessibleRole() == MENU and plain(c.getAccessibleName()) == title)
        menu.doAccessibleAction(0)

        def shown():
            entries = [menu.getAccessibleChild(i).getAccessibleContext()
                       for i in range(menu.getAccessibleChildCount())]
            return {plain(entry.getAccessibleName()): entry for entry in entries
                    if VISIBLE in entry.getAccessibleStateSet().getStates()}

        # The menu shows its entries once it is on the screen, and the entries that their
        # dispatches hide, never.
        seen = {}
        wait_for(lambda: seen.update(before=seen.get("now"), now=sorted(shown())) or
                 (seen["now"] and seen["now"] == seen["before"]), WAIT_S, 0.2)
        return shown()

    def menu_enabled(self, title):
        """Whether the menu bar draws its menu `title` enabled; None while the IDE has no menu
        bar yet."""
        window = self.ide.getContainerWindow()
        bar = next((c for c in accessible_tree(window) if c.getAccessibleRole() == MENU_BAR), None)
        if bar is None:
            return None
        for index in range(bar.getAccessibleChildCount()):
            menu = bar.getAccessibleChild(index).getAccessibleContext()
            if plain(menu.getAccessibleName()) == title:
                return ENABLED in menu.getAccessibleStateSet().getStates()
        return None

    def entry(self, caption):
        """The command of the menu entry `caption`, or None."""
        return next((command for text, command in self.menu_entries() if text == caption), None)

    def choose(self, command):
        self.session.dispatch(self.ide, command)

    def top_windows(self):
        toolkit = self.session.create("com.sun.star.awt.Toolkit")
        return [toolkit.getTopWindow(i) for i in range(toolkit.getTopWindowCount())]

    def window_titled(self, title):
        # Asked of the display first: LibreOffice may crash when its top windows are listed over
        # UNO while one of them is being built or torn down, so they are listed only once the
        # window is on the screen.
        if not self.session.windows_named(title):
            return None
        for window in self.top_windows():
            try:
                if window.getAccessibleContext().getAccessibleName() == title:
                    return window
            except Exception:  # a window closing meanwhile
                continue
        return None

    def dismiss_report(self, title, timeout=WAIT_S):
        """Closes the message box titled `title` and returns its texts; None when none came."""
        box = wait_for(lambda: self.window_titled(title), timeout)
        if not box:
            return None
        texts = [context.getAccessibleName() for context in accessible_tree(box)]
        for context in accessible_tree(box):
            if context.getAccessibleRole() == PUSH_BUTTON:
                context.doAccessibleAction(0)
                break
        wait_for(lambda: not self.window_titled(title), timeout)
        return texts

    def close_manager(self):
        """Closes the Add-In Manager with Esc, as a user does, when it is open. LibreOffice 7.4
        corrupts its memory when it ends with a grid open whose accessible objects were asked
        for, and now and then when a grid's dialog closes by an accessible action."""
        windows = self.session.windows_named(MANAGER_TITLE)
        if not windows:
            return
        self.session.xdotool("windowfocus", "--sync", windows[0], "key", "Escape")
        wait_for(lambda: not self.window_titled(MANAGER_TITLE), WAIT_S)

    def manager(self):
        """The open Add-In Manager's window, or None when none came."""
        return wait_for(lambda: self.window_titled(MANAGER_TITLE), WAIT_S)

    def manager_names(self):
        """The names of the add-ins that the open Add-In Manager lists, in its order."""
        manager = self.manager()
        if not manager:
            return None
        return [context.getAccessibleName() for context in accessible_tree(manager)
                if context.getAccessibleRole() == ROW_HEADER][::-1]

    def manager_box(self, name):
        """The open Add-In Manager's check box, once the row of the add-in `name` is selected by
        a click on its name; None when the manager does not list it. Two calls for one row
        within a double click's time switch its add-in, as a double click does."""
        manager = self.manager()
        if not manager:
            return None
        row = next((context for context in accessible_tree(manager)
                    if context.getAccessibleRole() == ROW_HEADER
                    and context.getAccessibleName() == name), None)
        if row is None:
            return None
        where, size = row.getLocationOnScreen(), row.getSize()
        self.session.xdotool("mousemove", str(where.X + size.Width // 2),
                             str(where.Y + size.Height // 2), "click", "1")
        box = next(context for context in accessible_tree(manager)
                   if context.getAccessibleRole() == CHECK_BOX)
        # The box is named after the add-in once the click has selected its row.
        named = wait_for(lambda: plain(box.getAccessibleName()) == "Connected: " + name, WAIT_S)
        return box if named else None

    @staticmethod
    def is_checked(box):
        return CHECKED in box.getAccessibleStateSet().getStates()

    @staticmethod
    def is_enabled(box):
        return ENABLED in box.getAccessibleStateSet().getStates()

"""Works the Basic IDE of a LibreOfficeSession as a user would: its Add-Ins menu as the popup
controller fills it, its commands, and its windows through their accessibility tree."""

import uno  # noqa: F401 (makes the com.sun.star imports work)
from com.sun.star.accessibility.AccessibleRole import CHECK_BOX, MENU, MENU_BAR, PUSH_BUTTON
from com.sun.star.accessibility.AccessibleStateType import CHECKED, ENABLED

from lo_session import property_value, wait_for

CONTROLLER = "org.ombrel.tarvix.AddInsMenuController"
MANAGER_TITLE = "Add-In Manager"
WAIT_S = 30


def plain(text):
    """A menu or control text without its mnemonic mark."""
    return text.replace("~", "")


def accessible_tree(window):
    """Every accessible context below `window`, itself first."""
    pending = [window.getAccessibleContext()]
    while pending:
        context = pending.pop()
        yield context
        for index in range(context.getAccessibleChildCount()):
            pending.append(context.getAccessibleChild(index).getAccessibleContext())


class IdeDriver:
    def __init__(self, session, controller=CONTROLLER):
        """`controller` is the implementation name of the Add-Ins menu's controller."""
        self.session = session
        self.controller = controller
        self.ide = session.open_basic_ide()

    def menu_entries(self):
        """(text, command) of each entry, as the popup controller fills a fresh menu."""
        session = self.session
        controller = session.smgr.createInstanceWithArgumentsAndContext(
            self.controller, (property_value("Frame", self.ide),
                         property_value("ModuleIdentifier", "com.sun.star.script.BasicIDE")),
            session.ctx)
        menu = session.create("com.sun.star.awt.PopupMenu")
        controller.setPopupMenu(menu)
        controller.updatePopupMenu()
        entries = []
        for position in range(menu.getItemCount()):
            item = menu.getItemId(position)
            if item > 0:
                entries.append((plain(menu.getItemText(item)), menu.getCommand(item)))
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
        entries = [menu.getAccessibleChild(i).getAccessibleContext()
                   for i in range(menu.getAccessibleChildCount())]
        return {plain(entry.getAccessibleName()): entry for entry in entries}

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

    def manager_box(self, prog_id):
        """The Add-In Manager's check box of `prog_id` (the manager must be open), or None."""
        manager = wait_for(lambda: self.window_titled(MANAGER_TITLE), WAIT_S)
        if not manager:
            return None
        for context in accessible_tree(manager):
            if context.getAccessibleRole() == CHECK_BOX and plain(
                    context.getAccessibleName()) == prog_id:
                return context
        return None

    @staticmethod
    def is_checked(box):
        return CHECKED in box.getAccessibleStateSet().getStates()

    @staticmethod
    def is_enabled(box):
        return ENABLED in box.getAccessibleStateSet().getStates()

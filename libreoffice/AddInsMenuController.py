"""Fills the Basic IDE's Add-Ins menu each time it opens: "Add-In Manager..." and then one entry
per item that a connected add-in has added, with the add-in's caption, in the order added."""

import unohelper
from com.sun.star.awt import XMenuListener
from com.sun.star.frame import XPopupMenuController
from com.sun.star.lang import XInitialization
from com.sun.star.util import URL

from tarvixlo import component, commands, host

MANAGER_ID = 1
FIRST_ITEM_ID = 2


class AddInsMenuController(unohelper.Base, XPopupMenuController, XMenuListener, XInitialization,
                           component.ServiceInfo):
    IMPLEMENTATION = "@TARVIX_LO_IMPLEMENTATIONS@.AddInsMenuController"
    SERVICES = ("com.sun.star.frame.PopupMenuController",)

    def __init__(self, ctx, *args):
        self._ctx = ctx
        self._frame = None
        self._menu = None
        if args:
            self.initialize(args)

    def initialize(self, args):
        for arg in args:
            if getattr(arg, "Name", None) == "Frame":
                self._frame = arg.Value

    # XPopupMenuController
    def setPopupMenu(self, menu):
        if self._menu:
            self._menu.removeMenuListener(self)
        self._menu = menu
        menu.addMenuListener(self)
        self._fill()

    def updatePopupMenu(self):
        self._fill()

    def _fill(self):
        menu = self._menu
        if not menu:
            return
        menu.clear()
        menu.insertItem(MANAGER_ID, "Add-In ~Manager...", 0, 0)
        menu.setCommand(MANAGER_ID, commands.MANAGER)
        items = host.instance().items()
        if items:
            menu.insertSeparator(1)
        for index, (path, caption) in enumerate(items):
            item_id = FIRST_ITEM_ID + index
            menu.insertItem(item_id, caption, 0, menu.getItemCount())
            menu.setCommand(item_id, commands.item_command(path))

    # XMenuListener
    def itemSelected(self, event):
        command = self._menu.getCommand(event.MenuId)
        if not command or not self._frame:
            return
        url = URL()
        url.Complete = command
        transformer = self._ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.util.URLTransformer", self._ctx)
        _parsed, url = transformer.parseStrict(url)
        dispatch = self._frame.queryDispatch(url, "_self", 0)
        if dispatch:
            dispatch.dispatch(url, ())

    def itemHighlighted(self, _event):
        pass

    def itemActivated(self, _event):
        pass

    def itemDeactivated(self, _event):
        pass

    def disposing(self, _event):
        self._menu = None


g_ImplementationHelper = component.register(AddInsMenuController)

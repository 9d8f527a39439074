"""The dispatch handler of the vnd.tarvix: commands: the Add-In Manager, and the entries of the
Basic IDE's Add-Ins menu that show the items that connected add-ins put there, each of which gets
a dispatch of its own."""

import unohelper
from com.sun.star.frame import XDispatch, XDispatchProvider
from com.sun.star.lang import XInitialization

from tarvixlo import component, commands
from tarvixlo.itemdispatch import ItemDispatch, tell_state
from tarvixlo.manager import Manager


class AddInsDispatch(unohelper.Base, XDispatchProvider, XDispatch, XInitialization,
                     component.ServiceInfo):
    IMPLEMENTATION = "@TARVIX_LO_IMPLEMENTATIONS@.AddInsDispatch"
    SERVICES = ("com.sun.star.frame.ProtocolHandler",)

    def __init__(self, ctx, *args):
        self._ctx = ctx
        self._frame = None
        if args:
            self.initialize(args)

    def initialize(self, args):
        if args:
            self._frame = args[0]

    # XDispatchProvider
    def queryDispatch(self, url, _target, _flags):
        command = url.Complete
        place = commands.place_of(command)
        if place is not None:
            return ItemDispatch(place)
        # Any other command of ours, the menu's own among them, keeps a dispatch: LibreOffice
        # shows a command without one disabled.
        return self if command.startswith(commands.PROTOCOL) else None

    def queryDispatches(self, requests):
        return tuple(self.queryDispatch(r.FeatureURL, r.FrameName, r.SearchFlags)
                     for r in requests)

    # XDispatch
    def dispatch(self, url, _args):
        if url.Complete == commands.MANAGER:
            Manager.open(self._ctx, self._frame)

    def addStatusListener(self, listener, url):
        tell_state(listener, url, self)

    def removeStatusListener(self, _listener, _url):
        pass


g_ImplementationHelper = component.register(AddInsDispatch)

"""The one dispatch handler of the vnd.tarvix: commands: the Add-In Manager and the items that
connected add-ins put into the Basic IDE's Add-Ins menu."""

import unohelper
from com.sun.star.frame import FeatureStateEvent, XDispatch, XDispatchProvider
from com.sun.star.lang import XInitialization

from tarvixlo import component, commands, host
from tarvixlo.manager import Manager


class AddInsDispatch(unohelper.Base, XDispatchProvider, XDispatch, XInitialization,
                     component.ServiceInfo):
    IMPLEMENTATION = "org.ombrel.tarvix.AddInsDispatch"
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
        return self if url.Complete.startswith(commands.PROTOCOL) else None

    def queryDispatches(self, requests):
        return tuple(self.queryDispatch(r.FeatureURL, r.FrameName, r.SearchFlags)
                     for r in requests)

    # XDispatch
    def dispatch(self, url, _args):
        command = url.Complete
        if command == commands.MANAGER:
            Manager.open(self._ctx, self._frame)
        elif commands.item_of(command) is not None:
            host.instance().click(commands.item_of(command))

    def addStatusListener(self, listener, url):
        state = FeatureStateEvent()
        state.FeatureURL = url
        state.IsEnabled = True
        state.Source = self
        listener.statusChanged(state)

    def removeStatusListener(self, _listener, _url):
        pass


g_ImplementationHelper = component.register(AddInsDispatch)

"""The dispatch of one entry of the Add-Ins menu that an add-in added."""

import unohelper
from com.sun.star.frame import FeatureStateEvent, XDispatch

from tarvixlo import host


def tell_enabled(listener, url, source):
    """Tells a status listener that the command at `url` can always be chosen."""
    state = FeatureStateEvent()
    state.FeatureURL = url
    state.IsEnabled = True
    state.Source = source
    listener.statusChanged(state)


class ItemDispatch(unohelper.Base, XDispatch):
    """Knows its item from the start, so that a click passes it on without reading the URL, whose
    every field costs a trip through UNO."""

    def __init__(self, item):
        self._item = item

    def dispatch(self, _url, _args):
        host.instance().click(self._item)

    def addStatusListener(self, listener, url):
        tell_enabled(listener, url, self)

    def removeStatusListener(self, _listener, _url):
        pass

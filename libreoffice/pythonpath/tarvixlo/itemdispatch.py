"""The dispatch of one entry of the Add-Ins menu that shows an item that an add-in added."""

import uno
import unohelper
from com.sun.star.frame import FeatureStateEvent, XDispatch
from com.sun.star.frame.status import Visibility

from tarvixlo import host


def tell_state(listener, url, source, caption=None, shown=True):
    """Tells a status listener that the command at `url` can always be chosen, and, for an item's
    entry, the caption the menu shows for it, or that the menu hides it."""
    state = FeatureStateEvent()
    state.FeatureURL = url
    state.IsEnabled = True
    state.Source = source
    if not shown:
        hidden = Visibility()
        hidden.bVisible = False
        state.State = uno.Any("com.sun.star.frame.status.Visibility", hidden)
    elif caption is not None:
        state.State = uno.Any("string", caption)
    listener.statusChanged(state)


class ItemDispatch(unohelper.Base, XDispatch):
    """Knows its place from the start, so that a click passes the item there on without reading
    the URL, whose every field costs a trip through UNO. The menu asks its state each time it
    opens, before it shows it."""

    def __init__(self, place):
        self._place = place

    def dispatch(self, _url, _args):
        item = host.instance().item_at(self._place)
        if item:
            host.instance().click(item[0])

    def addStatusListener(self, listener, url):
        item = host.instance().item_at(self._place)
        tell_state(listener, url, self, item[1] if item else None, item is not None)

    def removeStatusListener(self, _listener, _url):
        pass

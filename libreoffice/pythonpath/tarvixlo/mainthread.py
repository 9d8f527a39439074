"""Runs work on LibreOffice's main thread, where windows may be opened and changed."""

import unohelper
from com.sun.star.awt import XCallback


class _Call(unohelper.Base, XCallback):
    def __init__(self, work):
        self._work = work

    def notify(self, _data):
        self._work()


def later(ctx, work):
    """Queues `work` (no arguments) on the main thread and returns at once."""
    smgr = ctx.ServiceManager
    callback = smgr.createInstanceWithContext("com.sun.star.awt.AsyncCallback", ctx)
    callback.addCallback(_Call(work), None)

"""A failure told to the user: one sentence in a LibreOffice message box."""

from com.sun.star.awt.MessageBoxType import ERRORBOX
from com.sun.star.awt.MessageBoxButtons import BUTTONS_OK


def show(ctx, parent, title, sentence):
    """Shows `sentence` under `title` over the window `parent` (or the desktop's) until closed."""
    smgr = ctx.ServiceManager
    toolkit = smgr.createInstanceWithContext("com.sun.star.awt.Toolkit", ctx)
    if parent is None:
        frame = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx).getCurrentFrame()
        parent = frame.getContainerWindow() if frame else None
    box = toolkit.createMessageBox(parent, ERRORBOX, BUTTONS_OK, title, sentence)
    box.execute()
    box.dispose()

"""Text put on the system clipboard, as LibreOffice's own Copy puts it."""

import uno
import unohelper
from com.sun.star.datatransfer import DataFlavor, UnsupportedFlavorException, XTransferable

_MIME_TYPE = "text/plain;charset=utf-16"


def _flavor():
    flavor = DataFlavor()
    flavor.MimeType = _MIME_TYPE
    flavor.HumanPresentableName = "Unicode-Text"
    flavor.DataType = uno.getTypeByName("string")
    return flavor


class _Text(unohelper.Base, XTransferable):
    def __init__(self, text):
        self._text = text

    def getTransferData(self, flavor):
        if not self.isDataFlavorSupported(flavor):
            raise UnsupportedFlavorException()
        return self._text

    def getTransferDataFlavors(self):
        return (_flavor(),)

    def isDataFlavorSupported(self, flavor):
        return flavor.MimeType.replace(" ", "").lower() == _MIME_TYPE


def put(ctx, text):
    """Puts `text` on the system clipboard, the one that the IDE's Paste reads."""
    clipboard = ctx.ServiceManager.createInstanceWithContext(
        "com.sun.star.datatransfer.clipboard.SystemClipboard", ctx)
    clipboard.setContents(_Text(text), None)


def text(ctx):
    """The text on the system clipboard, or None."""
    clipboard = ctx.ServiceManager.createInstanceWithContext(
        "com.sun.star.datatransfer.clipboard.SystemClipboard", ctx)
    contents = clipboard.getContents()
    flavor = _flavor()
    if contents is None or not contents.isDataFlavorSupported(flavor):
        return None
    return contents.getTransferData(flavor)

"""The Add-In Manager: the keys of VB.INI's "Add-Ins32", each with a check box that connects or
disconnects the add-in. Modeless, so the IDE stays usable while an add-in takes its time."""

import unohelper
from com.sun.star.awt import XActionListener, XItemListener, XTopWindowListener

from tarvixlo import host

# Sizes in the dialog's own units (application font), as LibreOffice's dialogs are laid out.
MARGIN = 6
WIDTH = 160
LABEL_HEIGHT = 10
BOX_HEIGHT = 12
BUTTON_WIDTH = 50
BUTTON_HEIGHT = 14


class _BoxListener(unohelper.Base, XItemListener):
    def __init__(self, manager, prog_id):
        self._manager, self._prog_id = manager, prog_id

    def itemStateChanged(self, event):
        self._manager.switched(self._prog_id, event.Selected == 1)

    def disposing(self, _event):
        pass


class _CloseListener(unohelper.Base, XActionListener, XTopWindowListener):
    def __init__(self, manager):
        self._manager = manager

    def actionPerformed(self, _event):
        self._manager.close()

    def windowClosing(self, _event):
        self._manager.close()

    def windowOpened(self, _event):
        pass

    def windowClosed(self, _event):
        pass

    def windowMinimized(self, _event):
        pass

    def windowNormalized(self, _event):
        pass

    def windowActivated(self, _event):
        pass

    def windowDeactivated(self, _event):
        pass

    def disposing(self, _event):
        pass


class Manager:
    """At most one open at a time; `open` raises the open one."""

    _open = None

    @classmethod
    def open(cls, ctx, frame):
        if cls._open:
            cls._open._dialog.setFocus()
            return
        the_host = host.instance()
        the_host.list_add_ins(lambda listing: cls._show(ctx, frame, listing))

    @classmethod
    def _show(cls, ctx, frame, listing):
        if cls._open:
            return
        cls._open = Manager(ctx, frame, listing)

    def __init__(self, ctx, frame, listing):
        smgr = ctx.ServiceManager
        self._host = host.instance()
        model = smgr.createInstanceWithContext("com.sun.star.awt.UnoControlDialogModel", ctx)
        height = (MARGIN * 3 + LABEL_HEIGHT + BOX_HEIGHT * max(len(listing), 1)
                  + BUTTON_HEIGHT)
        model.setPropertyValues(("Height", "PositionX", "PositionY", "Title", "Width"),
                                (height, 60, 40, "Add-In Manager", WIDTH))
        label = model.createInstance("com.sun.star.awt.UnoControlFixedTextModel")
        label.setPropertyValues(("Height", "Label", "PositionX", "PositionY", "Width"),
                                (LABEL_HEIGHT, "Available Add-Ins:", MARGIN, MARGIN,
                                 WIDTH - 2 * MARGIN))
        model.insertByName("Label1", label)
        self._boxes = {}
        self._waiting = set()
        top = MARGIN + LABEL_HEIGHT
        for index, (prog_id, connected) in enumerate(listing):
            box = model.createInstance("com.sun.star.awt.UnoControlCheckBoxModel")
            box.setPropertyValues(("Height", "Label", "PositionX", "PositionY", "State", "Width"),
                                  (BOX_HEIGHT, prog_id, MARGIN, top + index * BOX_HEIGHT,
                                   1 if connected else 0, WIDTH - 2 * MARGIN))
            name = "AddIn%d" % index
            model.insertByName(name, box)
            self._boxes[prog_id] = (name, box)
        close = model.createInstance("com.sun.star.awt.UnoControlButtonModel")
        close.setPropertyValues(("Height", "Label", "PositionX", "PositionY", "Width"),
                                (BUTTON_HEIGHT, "Close", WIDTH - MARGIN - BUTTON_WIDTH,
                                 height - MARGIN - BUTTON_HEIGHT, BUTTON_WIDTH))
        model.insertByName("CloseButton", close)

        self._dialog = smgr.createInstanceWithContext("com.sun.star.awt.UnoControlDialog", ctx)
        self._dialog.setModel(model)
        for prog_id, (name, _box) in self._boxes.items():
            self._dialog.getControl(name).addItemListener(_BoxListener(self, prog_id))
        closer = _CloseListener(self)
        self._dialog.getControl("CloseButton").addActionListener(closer)
        self._dialog.addTopWindowListener(closer)
        toolkit = smgr.createInstanceWithContext("com.sun.star.awt.Toolkit", ctx)
        parent = frame.getContainerWindow() if frame else None
        self._dialog.createPeer(toolkit, parent)
        self._host.state_listeners.append(self.show_connected)
        self._dialog.setVisible(True)

    def switched(self, prog_id, on):
        # Until the add-in has answered, its box cannot be switched again; a box may report one
        # click more than once.
        if prog_id in self._waiting:
            return
        self._waiting.add(prog_id)
        self._boxes[prog_id][1].Enabled = False
        self._host.switch(prog_id, on)

    def show_connected(self, prog_id, connected):
        """The add-in's real state, after a switch that worked or failed."""
        self._waiting.discard(prog_id)
        if prog_id in self._boxes:
            box = self._boxes[prog_id][1]
            box.State = 1 if connected else 0
            box.Enabled = True

    def close(self):
        if Manager._open is not self:
            return
        Manager._open = None
        self._host.state_listeners.remove(self.show_connected)
        self._dialog.setVisible(False)
        self._dialog.dispose()

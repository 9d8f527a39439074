"""The Add-In Manager: the add-ins that the host lists, each by its name, whether it is connected,
its comment and its identifier, in a grid that scrolls, which takes thousands of them at once.
Space (or a double click) switches the add-in of the selected row, as does the check box under
the grid; Enter and Esc close. Modeless, so the IDE stays usable while an add-in takes its time;
it opens centred on the IDE's window and fits on the screen."""

import unohelper
from com.sun.star.awt import XActionListener, XItemListener, XKeyListener, XMouseListener
from com.sun.star.awt import XTopWindowListener
from com.sun.star.awt.Key import ESCAPE, RETURN, SPACE
from com.sun.star.awt.PosSize import POS
from com.sun.star.awt.grid import XGridSelectionListener

from tarvixlo import host, mainthread

TITLE = "Add-In Manager"
# Sizes in the dialog's own units (application font), as LibreOffice's dialogs are laid out.
MARGIN = 6
WIDTH = 320
LABEL_HEIGHT = 10
# About fourteen rows, with the columns' titles; more rows scroll.
GRID_HEIGHT = 160
# The shortest grid that still shows a few rows, on a screen too small for the whole height.
SMALLEST_GRID_HEIGHT = 48
NAME_WIDTH = 80
CONNECTED_WIDTH = 40
IDENTIFIER_WIDTH = 90
BOX_HEIGHT = 12
BOX_WIDTH = 200
BOX_LABEL = "~Connected"
BUTTON_WIDTH = 50
BUTTON_HEIGHT = 14
# The grid's columns after the names, which are its rows' headings.
CONNECTED, COMMENT, IDENTIFIER = range(3)
CONNECTED_TEXT = {True: "Yes", False: "No", None: "\u2026"}


class _Listener(unohelper.Base, XActionListener, XItemListener, XKeyListener, XMouseListener,
                XGridSelectionListener, XTopWindowListener):
    """Everything the dialog's controls tell, passed on to the manager."""

    def __init__(self, manager):
        self._manager = manager

    # The Close button
    def actionPerformed(self, _event):
        self._manager.close()

    # The check box of the selected row
    def itemStateChanged(self, event):
        self._manager.switch_selected(event.Selected == 1)

    # The grid
    def keyPressed(self, event):
        if event.KeyCode == SPACE and not event.Modifiers:
            self._manager.switch_selected()
        elif event.KeyCode in (RETURN, ESCAPE):
            self._manager.close()

    def keyReleased(self, _event):
        pass

    def mousePressed(self, event):
        if event.ClickCount == 2:
            self._manager.switch_selected()

    def mouseReleased(self, _event):
        pass

    def mouseEntered(self, _event):
        pass

    def mouseExited(self, _event):
        pass

    def selectionChanged(self, _event):
        self._manager.show_selected()

    # The dialog: its close box, and Esc wherever the focus is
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
        self._ctx = ctx
        self._host = host.instance()
        self._prog_ids = [prog_id for prog_id, _connected, _name, _comment in listing]
        self._rows = {prog_id: row for row, prog_id in enumerate(self._prog_ids)}
        self._connected = {prog_id: connected for prog_id, connected, _name, _comment in listing}
        self._names = {prog_id: name for prog_id, _connected, name, _comment in listing}
        self._waiting = set()
        self._showing = False  # while the check box is set to the selected row's state

        model = smgr.createInstanceWithContext("com.sun.star.awt.UnoControlDialogModel", ctx)
        self._model = model
        label = model.createInstance("com.sun.star.awt.UnoControlFixedTextModel")
        label.setPropertyValues(("Height", "Label", "PositionX", "PositionY", "Width"),
                                (LABEL_HEIGHT, "~Available Add-Ins:", MARGIN, MARGIN,
                                 WIDTH - 2 * MARGIN))
        model.insertByName("Label1", label)
        grid = model.createInstance("com.sun.star.awt.grid.UnoControlGridModel")
        grid.setPropertyValues(("PositionX", "PositionY", "RowHeaderWidth", "ShowRowHeader",
                                "Width"),
                               (MARGIN, MARGIN + LABEL_HEIGHT, NAME_WIDTH, True,
                                WIDTH - 2 * MARGIN))
        columns = grid.ColumnModel
        for title, width, flexible in (("Connected", CONNECTED_WIDTH, 0), ("Comment", 0, 1),
                                       ("Identifier", IDENTIFIER_WIDTH, 0)):
            column = columns.createColumn()
            column.Title = title
            column.Flexibility = flexible
            if width:
                column.ColumnWidth = width
            columns.addColumn(column)
        # All rows in one call: the names as the rows' headings, which is also what a screen
        # reader says of each row.
        grid.GridDataModel.addRows(
            tuple(name for _prog_id, _connected, name, _comment in listing),
            tuple((CONNECTED_TEXT[connected], comment, prog_id)
                  for prog_id, connected, _name, comment in listing))
        model.insertByName("AddIns", grid)
        self._data = grid.GridDataModel
        box = model.createInstance("com.sun.star.awt.UnoControlCheckBoxModel")
        box.setPropertyValues(("Height", "Label", "PositionX", "Width"),
                              (BOX_HEIGHT, BOX_LABEL, MARGIN, BOX_WIDTH))
        model.insertByName("Connected", box)
        self._box = box
        close = model.createInstance("com.sun.star.awt.UnoControlButtonModel")
        close.setPropertyValues(("DefaultButton", "Height", "Label", "PositionX", "Width"),
                                (True, BUTTON_HEIGHT, "Close", WIDTH - MARGIN - BUTTON_WIDTH,
                                 BUTTON_WIDTH))
        model.insertByName("CloseButton", close)
        self._lay_out(GRID_HEIGHT)
        model.setPropertyValues(("Title", "Width"), (TITLE, WIDTH))

        self._dialog = smgr.createInstanceWithContext("com.sun.star.awt.UnoControlDialog", ctx)
        self._dialog.setModel(model)
        listener = _Listener(self)
        self._grid = self._dialog.getControl("AddIns")
        self._grid.addKeyListener(listener)
        self._grid.addMouseListener(listener)
        self._grid.addSelectionListener(listener)
        self._dialog.getControl("Connected").addItemListener(listener)
        self._dialog.getControl("CloseButton").addActionListener(listener)
        self._dialog.addTopWindowListener(listener)
        toolkit = smgr.createInstanceWithContext("com.sun.star.awt.Toolkit", ctx)
        parent = frame.getContainerWindow() if frame else None
        self._dialog.createPeer(toolkit, parent)
        self._place(toolkit, parent)
        self._host.state_listeners.append(self.show_connected)
        if self._prog_ids:
            self._grid.selectRow(0)
        self.show_selected()
        self._dialog.setVisible(True)
        self._grid.setFocus()

    def _lay_out(self, grid_height):
        """Puts the grid at `grid_height` and what lies under it below it."""
        below = MARGIN + LABEL_HEIGHT + grid_height + MARGIN
        self._model.getByName("AddIns").Height = grid_height
        self._box.PositionY = below
        self._model.getByName("CloseButton").PositionY = below
        self._model.Height = below + BUTTON_HEIGHT + MARGIN

    def _place(self, toolkit, parent):
        """Shortens the grid until the dialog fits on the screen, and centres it on `parent`,
        kept on the screen."""
        work = toolkit.getWorkArea()
        size = self._dialog.getPosSize()
        if size.Height > work.Height and size.Height:
            per_unit = size.Height / self._model.Height
            excess = (size.Height - work.Height) / per_unit
            self._lay_out(max(SMALLEST_GRID_HEIGHT, int(GRID_HEIGHT - excess)))
            size = self._dialog.getPosSize()
        if parent is None:
            return
        # The dialog's position is its parent's window's, and the parent's its screen's.
        area = parent.getPosSize()
        left = area.X + (area.Width - size.Width) // 2
        top = area.Y + (area.Height - size.Height) // 2
        left = max(work.X, min(left, work.X + work.Width - size.Width))
        top = max(work.Y, min(top, work.Y + work.Height - size.Height))
        self._dialog.setPosSize(left - area.X, top - area.Y, 0, 0, POS)

    def _selected(self):
        rows = self._grid.getSelectedRows()
        return self._prog_ids[rows[0]] if rows else None

    def show_selected(self):
        """The check box shows the selected row's add-in, and is off while it has no answer."""
        prog_id = self._selected()
        self._showing = True
        try:
            # Named after the add-in, so that one who hears the box, or reads it alone, knows whose
            # it is.
            self._box.Label = BOX_LABEL + (": " + self._names[prog_id] if prog_id else "")
            self._box.State = 1 if prog_id and self._connected[prog_id] else 0
            self._box.Enabled = prog_id is not None and prog_id not in self._waiting
        finally:
            self._showing = False

    def switch_selected(self, on=None):
        """Switches the selected row's add-in, on or off as `on` says, else to the other state."""
        prog_id = self._selected()
        # Until the add-in has answered, it cannot be switched again.
        if self._showing or prog_id is None or prog_id in self._waiting:
            return
        on = not self._connected[prog_id] if on is None else on
        if on == self._connected[prog_id]:
            return
        self._waiting.add(prog_id)
        self._data.updateCellData(CONNECTED, self._rows[prog_id], CONNECTED_TEXT[None])
        self.show_selected()
        self._host.switch(prog_id, on)

    def show_connected(self, prog_id, connected):
        """The add-in's real state, after a switch that worked or failed."""
        self._waiting.discard(prog_id)
        if prog_id in self._rows:
            self._connected[prog_id] = connected
            self._data.updateCellData(CONNECTED, self._rows[prog_id], CONNECTED_TEXT[connected])
            self.show_selected()

    def close(self):
        if Manager._open is not self:
            return
        Manager._open = None
        self._host.state_listeners.remove(self.show_connected)
        self._dialog.setVisible(False)
        # Later, on the main thread: a dialog disposed from within one of its own controls'
        # events, such as its Close button's, leaves LibreOffice waiting for itself.
        mainthread.later(self._ctx, self._dialog.dispose)

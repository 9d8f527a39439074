"""The command URLs of the Add-Ins menu, all answered through AddInsDispatch."""

PROTOCOL = "vnd.tarvix:"
MENU = PROTOCOL + "AddInsMenu"
MANAGER = PROTOCOL + "Manager"
ITEM = PROTOCOL + "Item?"


def item_command(item):
    """The command of the menu entry for the host's item at object path `item`."""
    return ITEM + item


def item_of(command):
    """The item path that `command` chooses, or None."""
    return command[len(ITEM):] if command.startswith(ITEM) else None

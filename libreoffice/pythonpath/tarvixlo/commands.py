"""The command URLs of the Add-Ins menu, all answered through AddInsDispatch."""

PROTOCOL = "vnd.tarvix:"
MENU = PROTOCOL + "AddInsMenu"
MANAGER = PROTOCOL + "Manager"
ITEM = PROTOCOL + "Item?"


def item_command(place):
    """The command of the Add-Ins menu's entry at `place` (from 1) after the manager's, which
    shows the host's item at that place in the order the add-ins added them."""
    return ITEM + str(place)


def place_of(command):
    """The place that the item entry's `command` stands for, or None for any other command."""
    place = command[len(ITEM):] if command.startswith(ITEM) else ""
    return int(place) if place.isdigit() and int(place) > 0 else None

#pragma once

namespace tarvix {

/// Gives the file open as `to` exactly the extended attributes of the file open as `from`: the
/// POSIX ACLs, security labels and the user's own `user.*` attributes among them, and none that
/// `from` lacks. False when one of them could not be copied or removed.
bool CopyExtendedAttributes(int from, int to);

}  // namespace tarvix

#pragma once

namespace tarvix {

/// The start-up procedure, run first at every start: makes sure that VB.INI names the add-in in
/// its "Add-Ins32" section, writing "0" only when the entry is missing. Reports nothing.
void Main();

}  // namespace tarvix

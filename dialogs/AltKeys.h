#pragma once

class QKeyEvent;

namespace tarvix {

/// Whether `event` is Alt with a character, which on Windows picks an access key and never types
/// the character. Ctrl+Alt is left alone: it is AltGr on some keyboards.
bool IsAltWithCharacter(const QKeyEvent& event);

}  // namespace tarvix

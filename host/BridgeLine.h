#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace tarvix {

/// One line of the bridge's pipe: fields parted by tabs, with a tab, line feed or backslash inside
/// a field written \t, \n or \\, in UTF-8. LibreOffice's side (tarvixlo/bridgeline.py) writes and
/// reads the same form; tests/host/bridge-lines.json holds the cases that both sides are tested
/// against.
class BridgeLine {
 public:
  /// The line of `fields`, with its line end.
  static QByteArray Encode(const QStringList& fields);
  /// The fields of `line`, given without its line end. A backslash before any other character
  /// stands for that character, and one at the end of a field for itself, so that no line is
  /// refused.
  static QStringList Decode(QByteArrayView line);
};

}  // namespace tarvix

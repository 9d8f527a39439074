#pragma once

#include <QString>
#include <QStringList>

namespace tarvix {

/// Section "Add-Ins32" of VB.INI, where add-ins are listed by programmatic identifier with "1"
/// for connected and "0" for not. Read and written through the profile layer.
class AddInsSection {
 public:
  static QStringList Keys();
  /// The keys whose value is `value`, in the file's order, from one read of the file.
  static QStringList KeysWith(const QString& value);
  /// False when the file could not be written.
  static bool Write(const QString& key, const QString& value);
  /// Writes "0" for `key` when the section does not name it yet, or names it with "NotFound",
  /// exactly as the add-in's start-up registration does; any other value stays. False when that
  /// write failed.
  static bool Register(const QString& key);
};

}  // namespace tarvix

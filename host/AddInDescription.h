#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace tarvix {

/// What a host shows of an add-in, from its description file: a key file in the Desktop Entry
/// format, named after the add-in (`TarvixTool.TVXClass.desktop`), whose "[Desktop Entry]" group
/// gives the programmatic identifier as `X-AddIn-ProgId`, and `Name` and `Comment`. An add-in's
/// package installs it in tarvix/add-ins/ of a system data folder, and `tarvix --regserver` writes
/// it into the user's, so that hosts list the add-in before it has ever run.
class AddInDescription {
 public:
  /// The folder under each data folder that holds the description files.
  static constexpr char kFolder[] = "tarvix/add-ins";

  QString progId;
  QString name;
  QString comment;

  /// The described add-ins: the user's data folder first (XDG_DATA_HOME, or ~/.local/share), then
  /// the system's in the order of XDG_DATA_DIRS. As with desktop entries, a file hides the files
  /// of the same name in later folders; an identifier described twice counts once, where it is
  /// found first; files that name no identifier are passed over.
  static QList<AddInDescription> ReadAll();

  /// The description that the text of one file gives; nothing when it names no identifier.
  static std::optional<AddInDescription> FromKeyFile(QByteArrayView text);
};

}  // namespace tarvix

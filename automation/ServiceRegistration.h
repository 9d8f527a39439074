#pragma once

#include <optional>
#include <string>

namespace tarvix {

/// The D-Bus service file through which the bus starts `tarvix --automation` for a client, and
/// the add-in's description, through which hosts list it before it has ever run: our counterpart
/// of an automation server's self-registration.
class ServiceRegistration {
 public:
  static constexpr char kFileName[] = "TarvixTool.TVXClass.service";
  static constexpr char kDescriptionName[] = "TarvixTool.TVXClass.desktop";

  /// "$XDG_DATA_HOME/dbus-1/services/TarvixTool.TVXClass.service", by default under
  /// "~/.local/share".
  static std::string ServiceFilePath();

  /// "$XDG_DATA_HOME/tarvix/add-ins/TarvixTool.TVXClass.desktop", the same folder's copy of the
  /// description that an install puts into the system's data folder.
  static std::string DescriptionFilePath();

  /// The file's text for the executable at the absolute path `executable`; nothing when the bus
  /// could not read that path from the file.
  static std::optional<std::string> ServiceFileText(const std::string& executable);

  /// Writes the service file and the description; on failure, the sentence that tells the user
  /// why.
  static std::optional<std::string> Register(const std::string& executable);

  /// Removes the service file and the description where they are; on failure, the sentence that
  /// tells why.
  static std::optional<std::string> Unregister();
};

}  // namespace tarvix

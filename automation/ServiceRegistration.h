#pragma once

#include <optional>
#include <string>

namespace tarvix {

/// The D-Bus service file through which the bus starts `tarvix --automation` for a client: our
/// counterpart of an automation server's self-registration.
class ServiceRegistration {
 public:
  static constexpr char kFileName[] = "TarvixTool.TVXClass.service";

  /// "$XDG_DATA_HOME/dbus-1/services/TarvixTool.TVXClass.service", by default under
  /// "~/.local/share".
  static std::string ServiceFilePath();

  /// The file's text for the executable at the absolute path `executable`; nothing when the bus
  /// could not read that path from the file.
  static std::optional<std::string> ServiceFileText(const std::string& executable);

  /// Writes the service file; on failure, the sentence that tells the user why.
  static std::optional<std::string> Register(const std::string& executable);

  /// Removes the service file if it is there; on failure, the sentence that tells why.
  static std::optional<std::string> Unregister();
};

}  // namespace tarvix

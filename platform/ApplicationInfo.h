#pragma once

#include <cstdint>

class QString;

namespace tarvix {

/// The executable's version numbers, as the About box shows them.
struct VersionNumbers {
  std::int16_t Major = 0;
  std::int16_t Minor = 0;
  std::int16_t Revision = 0;
};

/// What the program knows about itself: title, version, folder and help file.
class ApplicationInfo {
 public:
  /// The caption of a message box shown without a title of its own.
  static QString Title();
  static VersionNumbers Version();
  /// The folder of the resolved executable, ending in a separator only when it is the root.
  static QString ExecutableFolder();
  /// "tarvixtl.hlp" in the executable's folder.
  static QString DefaultHelpFile();
  static QString HelpFile();
  static void SetHelpFile(const QString& path);
};

}  // namespace tarvix

#pragma once

#include <QDBusConnection>
#include <memory>

namespace tarvix {

class BuilderWindow;
class TVXClassFactory;

/// `tarvix --automation`: serves TVXClass on the session bus under the name
/// "TarvixTool.TVXClass" until nothing keeps the process alive any more.
class AutomationServer {
 public:
  static constexpr char kServiceName[] = "TarvixTool.TVXClass";

  /// Needs a QApplication; serves on `connection`.
  AutomationServer(const QDBusConnection& connection, BuilderWindow& builder);
  ~AutomationServer();

  /// Serves until idle and returns the process's exit status. Another server that already holds
  /// the name serves all clients, so then this one ends at once with 0.
  int Run();

 private:
  enum class Claim { Ours, Taken, Failed };
  Claim ClaimName();
  void ReleaseName();

  QDBusConnection connection_;
  std::unique_ptr<TVXClassFactory> factory_;
};

}  // namespace tarvix

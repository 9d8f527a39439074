#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>

class QDBusObjectPath;
class QDBusServiceWatcher;

namespace tarvix {

class BuilderWindow;
class TVXClassObject;

/// The class factory at "/TarvixTool/TVXClass": it makes TVXClass objects for any client, up to
/// a limit per client, and lets them go when their owner releases them or leaves the bus.
class TVXClassFactory : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  static constexpr char kPath[] = "/TarvixTool/TVXClass";

  TVXClassFactory(const QDBusConnection& connection, BuilderWindow& builder);
  ~TVXClassFactory() override;

  /// Puts the factory on the bus; false when its path is taken.
  bool Register();

  std::size_t InstanceCount() const { return instances_.size(); }

  // TarvixTool.ClassFactory
  QDBusObjectPath CreateInstance();
  void Release(const QDBusObjectPath& instance);

 signals:
  void InstanceCreated();

 private:
  void ReleaseAllOf(const QString& owner);
  void Forget(const QString& path);

  QDBusConnection connection_;
  BuilderWindow& builder_;
  QDBusServiceWatcher* owners_;
  std::unordered_map<QString, std::unique_ptr<TVXClassObject>> instances_;
  // The paths each owner holds, in the order in which Qt keeps them, so that the last one goes
  // first and Qt never has to move the others.
  std::unordered_map<QString, std::set<QString>> pathsByOwner_;
  std::uint64_t lastNumber_ = 0;
};

}  // namespace tarvix

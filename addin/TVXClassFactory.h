#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>

class QDBusObjectPath;
class QDBusServiceWatcher;

namespace tarvix {

class BuilderWindow;
class TVXClassObject;

/// The class factory at "/TarvixTool/TVXClass": it makes TVXClass objects for any client and
/// lets them go when their owner releases them or leaves the bus.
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
  bool Owns(const QString& owner) const;

  QDBusConnection connection_;
  BuilderWindow& builder_;
  QDBusServiceWatcher* owners_;
  std::map<QString, std::unique_ptr<TVXClassObject>> instances_;
  std::uint64_t lastNumber_ = 0;
};

}  // namespace tarvix

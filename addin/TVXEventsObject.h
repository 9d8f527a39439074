#pragma once

#include <QDBusContext>
#include <QObject>
#include <QVariantMap>
#include <memory>

class QDBusObjectPath;
class QDBusVariant;

namespace tarvix {

class RemotePeer;
class TVXEvents;

/// A TVXEvents object on the bus, at "<instance>/TVXEvents"; only the instance's owner may use it.
class TVXEventsObject : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  TVXEventsObject(std::shared_ptr<TVXEvents> events, std::shared_ptr<const RemotePeer> peer,
                  QObject* parent);
  ~TVXEventsObject() override;

  const std::shared_ptr<TVXEvents>& Events() const { return events_; }

  // TarvixTool.TVXEvents
  QDBusObjectPath TVXMenuLine() const;
  void SetTVXMenuLine(const QDBusObjectPath& menuLine);
  void AfterClick();

  // org.freedesktop.DBus.Properties, served here so that foreign callers can be refused.
  QDBusVariant Get(const QString& interfaceName, const QString& propertyName);
  void Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value);
  QVariantMap GetAll(const QString& interfaceName);

 private:
  bool IsOurProperty(const QString& interfaceName, const QString& propertyName);

  std::shared_ptr<TVXEvents> events_;
  std::shared_ptr<const RemotePeer> peer_;
};

}  // namespace tarvix

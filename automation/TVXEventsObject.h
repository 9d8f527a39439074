#pragma once

#include <memory>

#include "OwnedBusObject.h"

class QDBusObjectPath;

namespace tarvix {

class TVXEvents;

/// A TVXEvents object on the bus, at "<instance>/TVXEvents"; only the instance's owner may use it.
class TVXEventsObject : public OwnedBusObject {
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

 protected:
  QString InterfaceName() const override;
  QVariantMap Properties() const override;
  void SetProperty(const QString& name, const QDBusVariant& value) override;

 private:
  std::shared_ptr<TVXEvents> events_;
};

}  // namespace tarvix

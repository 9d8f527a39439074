/*
 * Passes introspection calls to the owning object, which checks the caller and builds the text.
 */
#include "OwnerInterfaceXmlAdaptor.h"

#include "OwnedBusObject.h"

namespace tarvix {

OwnerInterfaceXmlAdaptor::OwnerInterfaceXmlAdaptor(OwnedBusObject* parent)
    : QDBusAbstractAdaptor(parent), object_(parent) {}

QString OwnerInterfaceXmlAdaptor::Introspect() {
  return object_->Introspect();
}

}  // namespace tarvix

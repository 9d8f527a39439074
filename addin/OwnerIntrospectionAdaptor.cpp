/*
 * Hands introspection calls to the object that is also the adaptor's Qt parent and so deletes it.
 */
#include "OwnerIntrospectionAdaptor.h"

#include "OwnedBusObject.h"

namespace tarvix {

OwnerIntrospectionAdaptor::OwnerIntrospectionAdaptor(OwnedBusObject* parent)
    : QDBusAbstractAdaptor(parent), object_(parent) {}

QString OwnerIntrospectionAdaptor::Introspect() {
  return object_->Introspect();
}

}  // namespace tarvix

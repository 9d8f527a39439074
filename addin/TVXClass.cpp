#include "TVXClass.h"

#include <optional>

#include "AddInErrors.h"
#include "CallError.h"
#include "Dialect.h"
#include "TVXEvents.h"
#include "VBAddInMenu.h"
#include "VBApplication.h"
#include "VBMenuItems.h"
#include "VBMenuLine.h"

namespace tarvix {

namespace {

constexpr char kMenuCaption[] = "Tarvix";

// The object behind `reference`; an empty reference fails the step like Visual Basic's "Object
// variable not set".
template <class T>
T& Use(const std::shared_ptr<T>& reference) {
  if (!reference) {
    throw CallError(kObjectNotSetError,
                    "Object variable not set: the add-in is not connected to that object.");
  }
  return *reference;
}

}  // namespace

TVXClass::TVXClass(BuilderWindow& builder) : builder_(builder) {}

Async<> TVXClass::ConnectAddIn(std::shared_ptr<VBApplication> VBInstance) {
  HostApplication = VBInstance;

  // The menu and its collection are only borrowed: they go again at the end of this block.
  {
    const auto menu = co_await Use(HostApplication).AddInMenu();
    const auto items = co_await Use(menu).MenuItems();
    AddInMenuItem = co_await Use(items).Add(kMenuCaption);
  }

  if (!ClickHandler) {
    ClickHandler = std::make_shared<TVXEvents>(builder_);
  }
  ClickHandler->SetTVXMenuLine(AddInMenuItem);
  ClickHandler->SetHost(HostApplication);

  // The host's Basic is asked for right behind ConnectEvents, before that answer is in. A host
  // handles one connection's calls in order, so it still reads the question after the four steps,
  // and every connection is spared one round trip to the host.
  auto connecting = Use(AddInMenuItem).ConnectEvents(ClickHandler);
  connecting.Begin();
  auto asking = Use(HostApplication).Dialect();
  asking.Begin();
  ConnectionId = co_await connecting;

  // Hosts older than the property, and any that cannot say, have code windows of VB4's Basic;
  // the add-in works for them all the same.
  std::optional<Dialect> hostDialect;
  try {
    hostDialect = DialectNamed(co_await asking);
  } catch (const CallError&) {
  }
  ClickHandler->SetHostDialect(hostDialect.value_or(Dialect::Vb4));
}

Async<> TVXClass::DisconnectAddIn(std::int16_t /*Mode*/) {
  co_await Use(AddInMenuItem).DisconnectEvents(ConnectionId);

  const auto menu = co_await Use(HostApplication).AddInMenu();
  const auto items = co_await Use(menu).MenuItems();
  co_await Use(items).Remove(AddInMenuItem);
}

}  // namespace tarvix

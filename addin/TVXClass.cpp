#include "TVXClass.h"

#include "AutomationError.h"
#include "TVXEvents.h"
#include "VBAddInMenu.h"
#include "VBApplication.h"
#include "VBMenuItems.h"
#include "VBMenuLine.h"

namespace tarvix {

namespace {

constexpr char kMenuCaption[] = "Tarvix";

}  // namespace

TVXClass::TVXClass(BuilderWindow& builder) : builder_(builder) {}

void TVXClass::ConnectAddIn(const std::shared_ptr<VBApplication>& VBInstance) {
  HostApplication = VBInstance;

  // The menu and its collection are only borrowed: they go again at the end of this block.
  {
    const auto menu = Use(HostApplication).AddInMenu();
    const auto items = Use(menu).MenuItems();
    AddInMenuItem = Use(items).Add(kMenuCaption);
  }

  if (!ClickHandler) {
    ClickHandler = std::make_shared<TVXEvents>(builder_);
  }
  ClickHandler->SetTVXMenuLine(AddInMenuItem);

  ConnectionId = Use(AddInMenuItem).ConnectEvents(ClickHandler);
}

void TVXClass::DisconnectAddIn(std::int16_t /*Mode*/) {
  Use(AddInMenuItem).DisconnectEvents(ConnectionId);

  const auto menu = Use(HostApplication).AddInMenu();
  const auto items = Use(menu).MenuItems();
  Use(items).Remove(AddInMenuItem);
}

}  // namespace tarvix

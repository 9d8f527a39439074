#include "ClipboardKeeper.h"

#include <QClipboard>
#include <QGuiApplication>

#include "ProcessHold.h"
#include "X11Desktop.h"

namespace tarvix {

ClipboardKeeper& ClipboardKeeper::Instance() {
  // Parented to the application, so it goes before the application does.
  static ClipboardKeeper* keeper = new ClipboardKeeper();
  return *keeper;
}

ClipboardKeeper::ClipboardKeeper() : QObject(qGuiApp) {
  connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &ClipboardKeeper::Reconsider);
  // A clipboard manager started after the copy can still take the text at exit.
  connect(qGuiApp, &QGuiApplication::lastWindowClosed, this, &ClipboardKeeper::Reconsider);
}

ClipboardKeeper::~ClipboardKeeper() = default;

void ClipboardKeeper::SetText(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  Reconsider();
}

void ClipboardKeeper::Reconsider() {
  const bool needed =
      QGuiApplication::clipboard()->ownsClipboard() && !X11Desktop::ClipboardManagerRunning();
  if (needed && hold_ == nullptr) {
    hold_ = std::make_unique<ProcessHold>();
  } else if (!needed) {
    hold_.reset();
  }
}

}  // namespace tarvix

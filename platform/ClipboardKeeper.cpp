#include "ClipboardKeeper.h"

#include <QClipboard>
#include <QGuiApplication>

#include "ClipboardHandOver.h"
#include "ProcessHold.h"

namespace tarvix {

ClipboardKeeper& ClipboardKeeper::Instance() {
  // Parented to the application, so it goes before the application does.
  static ClipboardKeeper* keeper = new ClipboardKeeper();
  return *keeper;
}

ClipboardKeeper::ClipboardKeeper() : QObject(qGuiApp), handOver_(new ClipboardHandOver(this)) {
  connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &ClipboardKeeper::Reconsider);
  // The manager is asked only when the windows are gone; a manager started after the copy can
  // still take the text then.
  connect(qGuiApp, &QGuiApplication::lastWindowClosed, this, &ClipboardKeeper::HandOver);
  connect(handOver_, &ClipboardHandOver::Answered, this, &ClipboardKeeper::HandOverAnswered);
}

ClipboardKeeper::~ClipboardKeeper() = default;

void ClipboardKeeper::SetText(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  handedOver_ = false;
  Reconsider();
}

void ClipboardKeeper::Reconsider() {
  // A manager that owns the selection but never confirms a hand-over would lose the text if we
  // left on its word, so only its confirmation lets the process go.
  const bool needed = QGuiApplication::clipboard()->ownsClipboard() && !handedOver_;
  if (needed && hold_ == nullptr) {
    hold_ = std::make_unique<ProcessHold>();
  } else if (!needed) {
    hold_.reset();
  }
}

void ClipboardKeeper::HandOver() {
  if (hold_ != nullptr) {
    handOver_->Request();
  }
}

void ClipboardKeeper::HandOverAnswered(bool takenOver) {
  if (takenOver && QGuiApplication::clipboard()->ownsClipboard()) {
    handedOver_ = true;
  }
  Reconsider();
}

}  // namespace tarvix

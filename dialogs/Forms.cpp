#include "Forms.h"

#include <QPointer>

#include "AboutForm.h"
#include "CopyForm.h"
#include "ForeignDestroyWatch.h"
#include "PlatformServices.h"
#include "TarvixForm.h"

namespace tarvix {
namespace {

template <typename Form>
class LoadedForm {
 public:
  Form* Window() const { return window_; }

  void Show() {
    if (window_ == nullptr) {
      window_ = new Form();
      window_->setAttribute(Qt::WA_DeleteOnClose);
      ForeignDestroyWatch::Watch(window_);
      window_->show();
      return;
    }
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
  }

 private:
  QPointer<Form> window_;
};

LoadedForm<TarvixForm> builder;
QVariantMap requestSettings;
LoadedForm<CopyForm> confirmation;
LoadedForm<AboutForm> about;

}  // namespace

void Forms::ShowBuilder(const QVariantMap& settings) {
  requestSettings.insert(settings);
  builder.Show();
}

void Forms::ShowBuilder() {
  builder.Show();
}

const QVariantMap& Forms::RequestSettings() {
  return requestSettings;
}
void Forms::ShowCopy() {
  confirmation.Show();
}
void Forms::ShowAbout() {
  about.Show();
}

TarvixForm* Forms::Builder() {
  return builder.Window();
}
CopyForm* Forms::Copy() {
  return confirmation.Window();
}
AboutForm* Forms::About() {
  return about.Window();
}

void Forms::DestroyBuilder() {
  PlatformServices::Current().EndProgram();
}

}  // namespace tarvix

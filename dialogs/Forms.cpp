#include "Forms.h"

#include <QPointer>
#include <optional>

#include "AboutForm.h"
#include "CopyForm.h"
#include "Dialect.h"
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
  // A builder loaded afresh writes what the requests so far have asked for, too.
  const std::optional<Dialect> dialect =
      DialectNamed(requestSettings.value(kDialectSetting).toString().toStdString());
  if (dialect) {
    builder.Window()->SetDialect(*dialect);
  }
}

void Forms::ShowBuilder() {
  ShowBuilder({});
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

#include "Forms.h"

#include <QApplication>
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
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // The modal window belongs to a form, so the form comes back with it, beneath it.
      if (window_ != nullptr) {
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
      }
      Activate(modal);
      return;
    }
    if (window_ == nullptr) {
      window_ = new Form();
      window_->setAttribute(Qt::WA_DeleteOnClose);
      ForeignDestroyWatch::Watch(window_);
      window_->show();
      return;
    }
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    Activate(window_);
  }

 private:
  static void Activate(QWidget* window) {
    window->raise();
    window->activateWindow();
  }

  QPointer<Form> window_;
};

LoadedForm<TarvixForm> builder;
std::optional<Dialect> requestedLanguage;
LoadedForm<CopyForm> confirmation;
LoadedForm<AboutForm> about;

}  // namespace

void Forms::ShowBuilder(const BuilderRequest& request) {
  if (request.Language) {
    requestedLanguage = request.Language;
  }
  builder.Show();
  // A builder loaded afresh writes what the requests so far have asked for, too.
  if (requestedLanguage && builder.Window() != nullptr) {
    builder.Window()->SetDialect(*requestedLanguage);
  }
}

std::optional<Dialect> Forms::RequestedLanguage() {
  return requestedLanguage;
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

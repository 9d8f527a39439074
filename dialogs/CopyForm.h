#pragma once

#include <QPointer>
#include <QWidget>

namespace tarvix {

/// The confirmation "Copied to Clipboard." that the builder shows after "Copy".
class CopyForm : public QWidget {
  Q_OBJECT

 public:
  /// Loads the form, which belongs to `owner`'s window (may be null) without being its Qt child:
  /// the confirmation stays when the builder closes. Show it with `Forms::ShowCopy()`.
  explicit CopyForm(const QWidget* owner);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormLoad();

  QPointer<const QWidget> owner_;
};

}  // namespace tarvix

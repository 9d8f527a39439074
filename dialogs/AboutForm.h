#pragma once

#include <QWidget>

namespace tarvix {

/// The About box: the tool's name, its maker, a contact address, the version and the copyright.
class AboutForm : public QWidget {
  Q_OBJECT

 public:
  /// Loads the form; show it with `Forms::ShowAbout()`.
  AboutForm();

 private:
  void FormLoad();
};

}  // namespace tarvix

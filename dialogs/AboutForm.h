#pragma once

#include <QWidget>

class QLabel;

namespace tarvix {

struct VersionNumbers;

/// The About box's version line: "Version" and each number with its sign place, "Version  1. 1. 0"
/// for 1.1.0.
QString AboutVersionCaption(const VersionNumbers& version);

/// The About box: the tool's name, its maker, a contact address, the version and the copyright.
class AboutForm : public QWidget {
  Q_OBJECT

 public:
  /// Loads the form; show it with `Forms::ShowAbout()`.
  AboutForm();

 private:
  void FormLoad();

  QLabel* versionText_;
};

}  // namespace tarvix

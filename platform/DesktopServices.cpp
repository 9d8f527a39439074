#include "DesktopServices.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "ClipboardKeeper.h"
#include "HelpViewer.h"
#include "StyledMessageBox.h"

namespace tarvix {

int DesktopServices::ShowMessage(QWidget* owner, const QString& message, int style,
                                 const QString& title) {
  QPointer<StyledMessageBox> box = new StyledMessageBox(owner, message, style, title);
  const int pressed = box->ExecWindowsButton();
  delete box.data();
  return pressed;
}

void DesktopServices::SetClipboardText(const QString& text) {
  ClipboardKeeper::Instance().SetText(text);
}

void DesktopServices::ShowHelpContents(const QString& helpFile, QWidget* over) {
  HelpViewer::ShowContents(helpFile, over);
}

void DesktopServices::ShowHelpTopic(const QString& helpFile, int topic,
                                    const QPoint& globalPosition) {
  HelpViewer::ShowTopicPopup(helpFile, topic, globalPosition);
}

void DesktopServices::EndProgram() {
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}

}  // namespace tarvix

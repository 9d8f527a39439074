/*
 * Forwards each request to the class that carries it out and keeps no state of its own; only
 * ending the process is done here directly.
 */
#include "DesktopServices.h"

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
  StyledMessageBox box(owner, message, style, title);
  return box.ExecWindowsButton();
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
  // _Exit() runs no destructors or exit handlers and need not write out buffered output, so the C
  // streams are flushed first.
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}

}  // namespace tarvix

#pragma once

// What the tests of the code window's whole road share: the module they show in the reference
// host's window, its call, and the add-in's item in the host's menu.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "HostCodeEditor.h"
#include "HostWindow.h"

namespace tarvix {

inline const QString kModule = QStringLiteral(
    "Sub Main\n"
    "    If MsgBox(\"Save?\", vbYesNo + vbQuestion, \"Editor\") = vbYes Then\n"
    "        Beep\n"
    "    End If\n"
    "\n"
    "End Sub\n");
/// The call of kModule, on its line 2 from column 8.
inline const QString kCall = QStringLiteral("MsgBox(\"Save?\", vbYesNo + vbQuestion, \"Editor\")");
/// The call as the builder writes it back after Exclamation is chosen: still Yes/No and "Editor".
inline const QString kExclamationCall =
    QStringLiteral("MsgBox(\"Save?\" , vbExclamation+vbYesNo , \"Editor\")");

/// The add-in's item in the host's Add-Ins menu, once the add-in has added it.
inline QAction* TarvixItem(const HostWindow& window) {
  for (QAction* action : window.menuBar()->actions().value(0)->menu()->actions()) {
    if (action->text() == QStringLiteral("Tarvix")) {
      return action;
    }
  }
  return nullptr;
}

/// The cursor of the host's code window at `line`, `column` (from 1).
inline void PlaceCursor(HostCodeEditor& editor, int line, int column) {
  QTextCursor cursor(editor.document()->findBlockByNumber(line - 1));
  cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column - 1);
  editor.setTextCursor(cursor);
}

/// `text` in the host's code window, with the cursor at `line`, `column`.
inline void ShowModule(HostCodeEditor& editor, const QString& text, int line, int column) {
  editor.setPlainText(text);
  PlaceCursor(editor, line, column);
}

}  // namespace tarvix

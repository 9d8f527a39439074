#pragma once

#include "PlatformServices.h"

namespace tarvix {

/// The real services: Qt's message box, clipboard and our help viewer.
class DesktopServices final : public PlatformServices {
 public:
  int ShowMessage(QWidget* owner, const QString& message, int style, const QString& title) override;
  void SetClipboardText(const QString& text) override;
  void ShowHelpContents(const QString& helpFile, QWidget* over) override;
  void ShowHelpTopic(const QString& helpFile, int topic, const QPoint& globalPosition) override;
  void EndProgram() override;
};

}  // namespace tarvix

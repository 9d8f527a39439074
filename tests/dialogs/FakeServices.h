#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "AboutForm.h"
#include "CopyForm.h"
#include "Forms.h"
#include "PlatformServices.h"
#include "TarvixForm.h"
#include "TestBuilder.h"

namespace tarvix {

/// Records what the dialogs ask of the platform; no message box is ever shown.
class FakeServices : public PlatformServices {
 public:
  struct Message {
    QWidget* Owner;
    QString Text;
    int Style;
    QString Title;
    /// How many clipboard texts had been set when the box came up.
    std::size_t ClipboardTextsBefore;
  };

  int ShowMessage(QWidget* owner, const QString& message, int style,
                  const QString& title) override {
    Messages.push_back({owner, message, style, title, ClipboardTexts.size()});
    if (const std::function<void()> during = std::exchange(DuringNextMessage, nullptr)) {
      during();
    }
    return 1;
  }
  void SetClipboardText(const QString& text) override { ClipboardTexts.push_back(text); }
  void ShowHelpContents(const QString& helpFile, QWidget* over) override {
    HelpContents.push_back(helpFile);
    HelpOwners.push_back(over);
  }
  void ShowHelpTopic(const QString& helpFile, int topic, const QPoint&) override {
    HelpTopics.push_back({helpFile, topic});
  }
  void EndProgram() override { ++EndProgramCalls; }

  /// Runs while the next message box would be open, once.
  std::function<void()> DuringNextMessage;

  std::vector<Message> Messages;
  std::vector<QString> ClipboardTexts;
  std::vector<QString> HelpContents;
  std::vector<QWidget*> HelpOwners;
  std::vector<std::pair<QString, int>> HelpTopics;
  int EndProgramCalls = 0;
};

/// Installs the fake services and unloads every form after each test.
class FormsFixture : public testing::Test {
 protected:
  void SetUp() override { PlatformServices::Install(&services_); }

  void TearDown() override {
    for (QWidget* form :
         {static_cast<QWidget*>(TestBuilder().Form()), static_cast<QWidget*>(Forms::Copy()),
          static_cast<QWidget*>(Forms::About())}) {
      if (form != nullptr) {
        form->close();
      }
    }
    Unloaded();
    PlatformServices::Install(nullptr);
  }

  /// Lets closed forms finish unloading.
  static void Unloaded() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  template <typename Control>
  static Control* Child(QWidget* form, const char* name) {
    auto* control = form->findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  FakeServices services_;
};

}  // namespace tarvix

/*
 * Supplies Qt with accessible interfaces for the program's forms and its named pick-only lists,
 * and fills the accessible descriptions of a form's controls. Descriptions take two steps:
 * DescribeFromHelpTopics loads the help file and stores each topic's plain text as a property on
 * its control, then Redescribe turns those properties, or the controls' What's This texts, into
 * descriptions. Redescribe can therefore run again without the file, but finds topic texts only
 * after the first step.
 */
#include "FormAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QVariant>
#include <QWidget>

#include "AboutForm.h"
#include "ApplicationInfo.h"
#include "CopyForm.h"
#include "FormTable.h"
#include "HelpFile.h"
#include "TarvixForm.h"

namespace tarvix {
namespace {

// A pick-only list named after its label; its value is the entry shown, and its one child the
// list of entries, as Qt's own list gives them.
class NamedListAccessible : public QAccessibleWidget {
 public:
  explicit NamedListAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) {
      return List()->currentText();
    }
    return QAccessibleWidget::text(kind);
  }
  int childCount() const override { return 1; }
  // Has to agree with indexOfChild: the view is child 0, and there is no other.
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == List()->view() ? 0 : -1;
  }

 private:
  QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

// Tells objects apart by cast, not by the class name passed in; nullptr leaves the object to Qt's
// other factories.
QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (qobject_cast<TarvixForm*>(object) != nullptr || qobject_cast<CopyForm*>(object) != nullptr) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
  }
  if (qobject_cast<AboutForm*>(object) != nullptr) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  auto* list = qobject_cast<QComboBox*>(object);
  // The accessible name must be set before Qt first asks for the list's interface, because the
  // choice made here is then kept.
  if (list != nullptr && !list->isEditable() && !list->accessibleName().isEmpty()) {
    return new NamedListAccessible(list);
  }
  return nullptr;
}

QString PlainTopic(const HelpFile& file, int topic) {
  // The heading repeats the control's name, and a link to the contents means nothing here.
  static const QRegularExpression heading(QStringLiteral("<h[1-6]>.*?</h[1-6]>"),
                                          QRegularExpression::DotMatchesEverythingOption);
  // Matches only a paragraph that holds nothing but one link, so a link within a sentence keeps
  // its words.
  static const QRegularExpression linkOnly(
      QStringLiteral(R"re(<p>\s*<a\s[^>]*>[^<]*</a>\s*</p>)re"));
  QString html = file.Topic(topic);
  html.remove(heading).remove(linkOnly);
  return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

// Where a control keeps the plain text of its help topic, once read.
constexpr char kTopicText[] = "tarvixTopicText";

}  // namespace

void FormAccessibility::Install() {
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

void FormAccessibility::DescribeFromHelpTopics(QWidget* form) {
  HelpFile file;
  const bool loaded = file.Load(ApplicationInfo::HelpFile()) == HelpFile::Outcome::Loaded;
  for (QWidget* control : form->findChildren<QWidget*>()) {
    const int topic = control->property("helpTopic").toInt();
    if (topic != NoTopic) {
      // When the file did not load, the empty string is still a valid property, so Redescribe
      // clears the description instead of skipping the control.
      control->setProperty(kTopicText, loaded ? PlainTopic(file, topic) : QString());
    }
  }
  Redescribe(form);
}

void FormAccessibility::Redescribe(QWidget* form) {
  for (QWidget* control : form->findChildren<QWidget*>()) {
    const QVariant topicText = control->property(kTopicText);
    // A control's own What's This text wins over its topic; a control with neither keeps the
    // description it has.
    if (!control->whatsThis().isEmpty()) {
      control->setAccessibleDescription(control->whatsThis());
    } else if (topicText.isValid()) {
      control->setAccessibleDescription(topicText.toString());
    }
  }
}

}  // namespace tarvix

#pragma once

class QWidget;

namespace tarvix {

/// What screen readers are told about the forms beyond what Qt tells them.
class FormAccessibility {
 public:
  /// Gives the forms the roles of their windows (the builder and Copy are dialogs, About is a
  /// frame) and names the builder's drop-down lists after their labels, where Qt names a list
  /// after its current entry. Idempotent.
  static void Install();

  /// Sets each control's accessible description to the plain text of its What's This topic
  /// in the application help file, or to its own What's This text when it has one.
  static void DescribeFromHelpTopics(QWidget* form);

  /// The same after the controls' own What's This texts changed, from the topics' texts that
  /// DescribeFromHelpTopics found: reading the help file again cost every fill of the builder a
  /// millisecond.
  static void Redescribe(QWidget* form);
};

}  // namespace tarvix

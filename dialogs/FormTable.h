#pragma once

#include <QWidget>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

class QFont;
class QLabel;

namespace tarvix {

enum class ControlKind {
  CommandButton,
  Label,
  Frame,
  OneLineTextBox,
  MultiLineTextBox,
  DropDownList,
  HorizontalScrollBar,
  Image,
};

/// One control of a form, in twips relative to its container.
struct ControlRow {
  const char* Name;
  ControlKind Kind;
  /// The name of the frame that holds the control, or nullptr for the form's client area.
  const char* Container;
  int Left;
  int Top;
  int Width;
  int Height;
  /// The caption or initial text, or nullptr.
  const char* Caption;
  /// The place in the tab order, or -1 for a control without one.
  int TabIndex;
  /// The What's This topic, or 0 for none.
  int Topic;
};

inline constexpr int NoTabIndex = -1;
inline constexpr int NoTopic = 0;

/// The controls that BuildControls made, in the order of their rows.
using FormControls = std::vector<QWidget*>;

/// Creates the controls of `rows` on `form`, named after their rows, so that tests and screen
/// readers know them by name. A row listed earlier lies in front of one listed later, and the
/// keyboard focus follows the tab indexes. The tab index and topic stay on each control as the
/// properties "tabIndex" and "helpTopic". A container's row comes before the rows it holds.
FormControls BuildControls(QWidget* form, std::span<const ControlRow> rows);

/// The place of the row named `name` among `rows`, found when the form is compiled, so that a
/// form reaches its controls without looking them up at run time; a name that is not in the
/// table does not compile.
consteval std::size_t RowNamed(std::span<const ControlRow> rows, std::string_view name) {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (name == rows[row].Name) {
      return row;
    }
  }
  throw "no row of the form's table has this name";
}

/// The control made for `row`, as the class of its kind: QPushButton for a command button,
/// QLabel for a label or an image, and so on.
template <typename Control>
Control* ControlAt(const FormControls& controls, std::size_t row) {
  return qobject_cast<Control*>(controls.at(row));
}

/// The default font of every form: a sans that Debian ships, small enough that no caption is
/// clipped in the fixed boxes.
QFont FormDefaultFont();

/// The classic Windows dialog face "MS Sans Serif" at `points`, bold as the forms ask for it.
/// Every form maps it to the sans of `FormDefaultFont()`, where fontconfig would pick whatever
/// it finds nearest (DejaVu Sans Bold).
QFont ClassicDialogFont(double points);

/// Makes `label` a label that sizes itself to its text: its opaque background covers its text
/// only. Its box keeps the size of its row, as the form defines it.
void SizeToText(QLabel* label);

}  // namespace tarvix

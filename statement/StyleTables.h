#pragma once

// Every fact about the message-box style values lives in the tables behind these functions: the
// value, what the builder's lists show, the constant's name in each dialect, the command-line
// name, and what the box shows for it. The builder, the generator, the command-line tool and the
// sample message box all read them from here.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "Dialect.h"

namespace tarvix {

/// A constant's name in each dialect, indexed by `Dialect`; empty where the dialect has none.
/// The names of zero values are only read: a zero value is written as nothing.
struct DialectNames {
  std::array<std::string_view, DialectCount> ByDialect;

  std::string_view In(Dialect dialect) const {
    return ByDialect[static_cast<std::size_t>(dialect)];
  }
};

/// The icon a message box shows.
enum class BoxIcon { None, Critical, Question, Exclamation, Information };

/// A message box's buttons by the number that Windows, and so `MsgBox`, answers with.
enum class WindowsButton { Ok = 1, Cancel, Abort, Retry, Ignore, Yes, No };

/// One row of the icon table: the scroll position, its style value and what stands for it.
struct IconOption {
  int Position;
  std::int16_t Value;
  DialectNames Names;
  std::string_view CommandLineName;
  BoxIcon Icon;
};

/// One entry of a drop-down list: what the user sees, the style value it carries and what
/// stands for it.
struct StyleOption {
  std::string_view VisibleText;
  std::int32_t ItemNumber;
  DialectNames Names;
  std::string_view CommandLineName;
  /// A button set's buttons, left to right; empty in the other lists.
  std::span<const WindowsButton> Buttons = {};
};

/// One button's answer: the box's caption (with `&` before its access key) and the constant
/// that code compares the answer with.
struct AnswerOption {
  WindowsButton Button;
  std::string_view Caption;
  DialectNames Names;
};

inline constexpr int FirstIconPosition = 1;
inline constexpr int LastIconPosition = 5;

/// The style of the program's own notices: the critical icon and a single OK button.
inline constexpr int NoticeStyle = 16;

/// What LibreOffice Basic's MsgBox answers when Esc closes the box, where the documented box
/// answers Cancel.
inline constexpr int LibreOfficeEscAnswer = 0;

/// The icon choices by scroll position 1 to 5, in order.
std::span<const IconOption> IconOptions();
/// The button sets, in the order of the drop-down list.
std::span<const StyleOption> ButtonSetOptions();
/// The default buttons that `dialect` names, in the order of the drop-down list; the builder's
/// list holds VB4's.
std::span<const StyleOption> DefaultButtonOptions(Dialect dialect = Dialect::Vb4);
/// The modalities, in the order of the drop-down list.
std::span<const StyleOption> ModalityOptions();
/// The flags that only VB6 names, in the order of their values.
std::span<const StyleOption> FlagOptions();
/// The answers, by Windows button number 1 to 7.
std::span<const AnswerOption> AnswerOptions();

/// The default button that `dialect`'s own MsgBox gives a box of `buttonSet` whose style asks for
/// `defaultButton`: the one asked for, but where that Basic's box departs from it.
std::int32_t DefaultButtonGiven(Dialect dialect, std::int32_t buttonSet,
                                std::int32_t defaultButton);

/// The style value of an icon scroll position, or nothing outside 1 to 5.
std::optional<std::int16_t> IconValueAt(int position);

/// The answer row of a button.
const AnswerOption& AnswerOf(WindowsButton button);

/// The constant's name of `value` among `rows` in `dialect` to write, or nothing for zero and for
/// values that the table or the dialect lacks.
std::optional<std::string_view> ConstantNameIn(std::span<const StyleOption> rows,
                                               std::int32_t value, Dialect dialect);
std::optional<std::string_view> IconConstantNameIn(std::int16_t value, Dialect dialect);

}  // namespace tarvix

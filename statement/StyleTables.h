#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarvix {

/// One row of the icon table: the scroll position, its style value and the constant's name.
struct IconOption {
  int Position;
  std::int16_t Value;
  /// Empty for the value 0, which has no constant.
  std::string_view ConstantName;
};

/// One entry of a drop-down list: what the user sees and the style value it carries.
struct StyleOption {
  std::string_view VisibleText;
  std::int32_t ItemNumber;
  /// Empty for the value 0, which has no constant.
  std::string_view ConstantName;
};

inline constexpr int FirstIconPosition = 1;
inline constexpr int LastIconPosition = 5;

/// The icon choices by scroll position 1 to 5, in order.
std::span<const IconOption> IconOptions();
/// The button sets, in the order of the drop-down list.
std::span<const StyleOption> ButtonSetOptions();
/// The default buttons, in the order of the drop-down list.
std::span<const StyleOption> DefaultButtonOptions();
/// The modalities, in the order of the drop-down list.
std::span<const StyleOption> ModalityOptions();

/// The style value of an icon scroll position, or nothing outside 1 to 5.
std::optional<std::int16_t> IconValueAt(int position);

/// The constant's name of a style value, or nothing for zero and for values not in the table.
std::optional<std::string_view> IconConstantName(std::int16_t value);
std::optional<std::string_view> ButtonSetConstantName(std::int32_t value);
std::optional<std::string_view> DefaultButtonConstantName(std::int32_t value);
std::optional<std::string_view> ModalityConstantName(std::int32_t value);

}  // namespace tarvix

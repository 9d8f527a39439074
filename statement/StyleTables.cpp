#include "StyleTables.h"

#include <algorithm>
#include <array>

namespace tarvix {
namespace {

constexpr std::array<IconOption, 5> kIcons{{
    {1, 16, "vbCritical"},
    {2, 32, "vbQuestion"},
    {3, 48, "vbExclamation"},
    {4, 64, "vbInformation"},
    {5, 0, ""},
}};

constexpr std::array<StyleOption, 6> kButtonSets{{
    {"OK Only", 0, ""},
    {"OK / Cancel", 1, "vbOKCancel"},
    {"Abort / Retry / Ignore", 2, "vbAbortRetryIgnore"},
    {"Yes / No / Cancel", 3, "vbYesNoCancel"},
    {"Yes / No", 4, "vbYesNo"},
    {"Retry / Cancel", 5, "vbRetryCancel"},
}};

constexpr std::array<StyleOption, 3> kDefaultButtons{{
    {"First Button", 0, ""},
    {"Second Button", 256, "vbDefaultButton2"},
    {"Third Button", 512, "vbDefaultButton3"},
}};

constexpr std::array<StyleOption, 2> kModalities{{
    {"Application Modal", 0, ""},
    {"System Modal", 4096, "vbSystemModal"},
}};

template <typename Row, typename Value>
std::optional<std::string_view> ConstantNameIn(std::span<const Row> rows, Value value,
                                               Value Row::*field) {
  auto row = std::ranges::find(rows, value, field);
  if (row == rows.end() || row->ConstantName.empty()) {
    return std::nullopt;
  }
  return row->ConstantName;
}

}  // namespace

std::span<const IconOption> IconOptions() {
  return kIcons;
}
std::span<const StyleOption> ButtonSetOptions() {
  return kButtonSets;
}
std::span<const StyleOption> DefaultButtonOptions() {
  return kDefaultButtons;
}
std::span<const StyleOption> ModalityOptions() {
  return kModalities;
}

std::optional<std::int16_t> IconValueAt(int position) {
  auto row = std::ranges::find(kIcons, position, &IconOption::Position);
  if (row == kIcons.end()) {
    return std::nullopt;
  }
  return row->Value;
}

std::optional<std::string_view> IconConstantName(std::int16_t value) {
  return ConstantNameIn(IconOptions(), value, &IconOption::Value);
}

std::optional<std::string_view> ButtonSetConstantName(std::int32_t value) {
  return ConstantNameIn(ButtonSetOptions(), value, &StyleOption::ItemNumber);
}

std::optional<std::string_view> DefaultButtonConstantName(std::int32_t value) {
  return ConstantNameIn(DefaultButtonOptions(), value, &StyleOption::ItemNumber);
}

std::optional<std::string_view> ModalityConstantName(std::int32_t value) {
  return ConstantNameIn(ModalityOptions(), value, &StyleOption::ItemNumber);
}

}  // namespace tarvix

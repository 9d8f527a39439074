/*
 * Turns a call that has been read into a Markdown sentence or two about the box it shows.
 * DescribeBox looks up the words for icon, buttons, default button and modality from the numeric
 * settings, then adds title, message and help file. These texts go through Shown, which quotes a
 * known text but names the source code where the argument was kept as code.
 */
#include "BoxDescription.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "StyleTables.h"

namespace tarvix::lsp {
namespace {

// Indexed by the numeric value of an icon option's Icon, so the order must follow that
// enumeration, with no icon first.
constexpr std::array<std::string_view, 5> kIconWords = {
    "no icon",
    "the critical icon",
    "the question mark",
    "the exclamation mark",
    "the information icon",
};
constexpr std::array<std::string_view, 4> kOrdinals = {"first", "second", "third", "fourth"};
constexpr std::int32_t kDefaultButtonStep = 256;
constexpr std::size_t kShownMessage = 200;

std::string Caption(WindowsButton button) {
  std::string caption(AnswerOf(button).Caption);
  // The ampersand marks a button's access key and is not displayed: "&Yes" becomes "Yes".
  std::erase(caption, '&');
  return caption;
}

std::string ButtonList(const BuilderSettings& settings) {
  const auto sets = ButtonSetOptions();
  const auto set = std::ranges::find(sets, settings.ButtonsStyle, &StyleOption::ItemNumber);
  std::vector<std::string> names;
  // A style that matches no known set is described with the first set's buttons.
  for (WindowsButton button : (set == sets.end() ? sets.front() : *set).Buttons) {
    names.push_back(Caption(button));
  }
  if ((settings.FlagsStyle & FlagOptions()[0].ItemNumber) != 0) {
    names.emplace_back("Help");
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Yes, No and Cancel become "Yes, No and Cancel"; two names are joined by "and" alone, and a
    // single one stands by itself.
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return (names.size() == 1 ? "the button " : "the buttons ") + list;
}

// Markdown's code span, with a fence longer than any run of backticks in the code.
std::string CodeSpan(std::string_view code) {
  // For a``b the longest run is 2, so the fence gets 3 backticks and the code cannot close it
  // early. The spaces inside the fence keep a backtick at either end of the code apart from it.
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const char c : code) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  return fence + " " + std::string(code) + " " + fence;
}

// A text as the box shows it: quoted, its line breaks as in the box, long ones cut short.
std::string Shown(const std::string& text, const ArgumentSource& source) {
  // A kept argument has no text to quote, so its code is shown instead; Code must be set whenever
  // Kept() is true.
  if (source.Kept()) {
    return "what " + CodeSpan(*source.Code) + " holds";
  }
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size() && characters < kShownMessage; ++i) {
    // Skipped so that a CR LF pair gives one " / ", from its line feed.
    if (text[i] == '\r') {
      continue;
    }
    if (text[i] == '\n') {
      shown += " / ";
    } else if (std::string_view("\\`*_[]<>#").find(text[i]) != std::string_view::npos) {
      // Escaped so that Markdown shows the character itself: a message with *now* must not turn
      // into emphasis.
      shown += '\\';
      shown += text[i];
    } else {
      shown += text[i];
    }
    characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
  }
  return "\"" + shown + (characters >= kShownMessage ? "...\"" : "\"");
}

}  // namespace

std::string DescribeBox(const ReadCall& call) {
  const BuilderSettings& settings = call.Settings;
  const auto icons = IconOptions();
  const auto icon = std::ranges::find(icons, settings.IconStyle, &IconOption::Value);
  const std::string_view iconWords =
      icon == icons.end() ? kIconWords[0] : kIconWords[static_cast<std::size_t>(icon->Icon)];
  // The style counts in steps of 256: 0 is the first button, 256 the second, 512 the third and 768
  // the fourth. Larger values are held at the fourth, which keeps the index inside kOrdinals.
  const auto defaultButton =
      std::min<std::size_t>(settings.DefaultButtonStyle / kDefaultButtonStep, kOrdinals.size() - 1);
  const bool system = settings.ModalityStyle != 0;
  std::string title;
  // A title kept as code counts as given even when TitleText is empty; only without either does
  // the application's name stand in.
  if (call.Sources.Title.Kept() || !settings.TitleText.empty()) {
    title = "titled " + Shown(settings.TitleText, call.Sources.Title);
  } else {
    title = "titled with the application's name";
  }
  std::string words = "**MsgBox** (" + std::string(DialectName(call.Language)) + "): a box with " +
                      std::string(iconWords) + " and " + ButtonList(settings) + ", the " +
                      std::string(kOrdinals[defaultButton]) + " the default; " +
                      (system ? "system modal" : "application modal") + ", " + title +
                      ".\n\nIt says " + Shown(settings.MessageText, call.Sources.Message) + ".";
  if (!settings.HelpFileText.empty() || call.Sources.HelpFile.Kept()) {
    words += "\n\nF1 opens " + Shown(settings.HelpFileText, call.Sources.HelpFile) +
             (settings.HelpContextText.empty() ? "" : " at " + CodeSpan(settings.HelpContextText)) +
             ".";
  }
  return words;
}

}  // namespace tarvix::lsp

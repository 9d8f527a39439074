#include "StoredModule.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "Utf8.h"

namespace tarvix {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDeclaration = "<?xml";
constexpr std::string_view kElement = "<script:module";
constexpr std::string_view kEndTag = "</script:module";
constexpr std::string_view kWhitespace = " \t\r\n";
// An entity longer than this is none that a character needs: "&#x10FFFF;" is the longest.
constexpr std::size_t kLongestEntity = 10;

// What LibreOffice's XML writer puts for each character it does not write as it is; a line feed
// and a tab stay raw in character data.
constexpr std::array<std::pair<char, std::string_view>, 6> kEscapes{{
    {'&', "&amp;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'"', "&quot;"},
    {'\'', "&apos;"},
    {'\r', "&#x0d;"},
}};

constexpr std::array<std::pair<std::string_view, char>, 5> kNamedEntities{{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
}};

bool IsWhitespace(char c) {
  return kWhitespace.find(c) != std::string_view::npos;
}

std::size_t SkipWhitespace(std::string_view file, std::size_t at) {
  const std::size_t next = file.find_first_not_of(kWhitespace, at);
  return next == std::string_view::npos ? file.size() : next;
}

// The offset just past the `>` that closes the markup begun at `at`, passing over quoted values
// and a document type's internal subset in brackets; nothing when the file ends first.
std::optional<std::size_t> MarkupEnd(std::string_view file, std::size_t at) {
  char quote = 0;
  int brackets = 0;
  for (std::size_t i = at + 1; i < file.size(); ++i) {
    const char c = file[i];
    if (quote != 0) {
      quote = c == quote ? 0 : quote;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == '>' && brackets <= 0) {
      return i + 1;
    }
  }
  return std::nullopt;
}

// The offset of the module's start tag, past the declaration, comments, processing instructions
// and the document type; nothing when the first element is another or the file is no XML.
std::optional<std::size_t> ModuleElement(std::string_view file) {
  std::size_t at = file.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  if (file.substr(at, kDeclaration.size()) != kDeclaration ||
      at + kDeclaration.size() >= file.size() || !IsWhitespace(file[at + kDeclaration.size()])) {
    return std::nullopt;
  }
  for (;;) {
    at = SkipWhitespace(file, at);
    const std::string_view rest = file.substr(at);
    std::size_t end = std::string_view::npos;
    if (rest.starts_with("<?")) {
      end = rest.find("?>");
      end = end == std::string_view::npos ? end : at + end + 2;
    } else if (rest.starts_with("<!--")) {
      end = rest.find("-->");
      end = end == std::string_view::npos ? end : at + end + 3;
    } else if (rest.starts_with("<!")) {
      end = MarkupEnd(file, at).value_or(std::string_view::npos);
    } else if (rest.starts_with(kElement) && rest.size() > kElement.size() &&
               (IsWhitespace(rest[kElement.size()]) || rest[kElement.size()] == '>' ||
                rest[kElement.size()] == '/')) {
      return at;
    }
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    at = end;
  }
}

// XML's characters: what a numeric entity may name.
bool IsXmlCharacter(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends the character that the entity's name (between `&` and `;`) stands for; false when it
// stands for none.
bool AppendEntity(std::string& out, std::string_view name) {
  for (const auto& [entity, c] : kNamedEntities) {
    if (name == entity) {
      out += c;
      return true;
    }
  }
  if (!name.starts_with('#')) {
    return false;
  }
  name.remove_prefix(1);
  const bool hex = name.starts_with('x');
  if (hex) {
    name.remove_prefix(1);
  }
  // from_chars would also take a sign, which no character reference has.
  if (name.empty() || name.front() == '-' || name.front() == '+') {
    return false;
  }
  std::uint32_t c = 0;
  const auto [stop, error] =
      std::from_chars(name.data(), name.data() + name.size(), c, hex ? 16 : 10);
  if (error != std::errc() || stop != name.data() + name.size() || !IsXmlCharacter(c)) {
    return false;
  }
  AppendUtf8(out, c);
  return true;
}

}  // namespace

StoredModule::Opening StoredModule::Open(std::string_view file) {
  Opening opening;
  const std::optional<std::size_t> element = ModuleElement(file);
  if (!element) {
    return opening;
  }
  const auto fail = [&opening](std::size_t offset, std::string problem) {
    opening.Outcome = StoredModuleOutcome::Malformed;
    opening.ProblemOffset = offset;
    opening.Problem = std::move(problem);
    return std::move(opening);
  };
  const std::optional<std::size_t> content = MarkupEnd(file, *element);
  if (!content) {
    return fail(*element, "has a start tag that does not end");
  }
  StoredModule& module = opening.Module;
  module.anchors_.push_back({0, *content});
  opening.Outcome = StoredModuleOutcome::Decoded;
  if (file[*content - 2] == '/') {
    return opening;
  }
  std::size_t at = *content;
  for (;;) {
    const std::size_t special = file.find_first_of("&<", at);
    if (special == std::string_view::npos) {
      return fail(*element, "has no end tag");
    }
    module.source_.append(file.substr(at, special - at));
    if (file[special] == '<') {
      if (file.substr(special).starts_with(kEndTag)) {
        const std::size_t close = SkipWhitespace(file, special + kEndTag.size());
        if (close == file.size()) {
          return fail(*element, "has no end tag");
        }
        if (file[close] == '>') {
          return opening;
        }
      }
      // LibreOffice writes none: a comment, a section or an element inside the source.
      return fail(special, "holds markup inside its source");
    }
    const std::size_t semicolon = file.substr(special, kLongestEntity + 1).find(';');
    if (semicolon == std::string_view::npos ||
        !AppendEntity(module.source_, file.substr(special + 1, semicolon - 1))) {
      return fail(special, "has an entity that names no character");
    }
    at = special + semicolon + 1;
    module.anchors_.push_back({module.source_.size(), at});
  }
}

std::string StoredModule::Encode(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    const auto* escape = std::ranges::find(kEscapes, c, &std::pair<char, std::string_view>::first);
    if (escape != kEscapes.end()) {
      out += escape->second;
    } else {
      out += c;
    }
  }
  return out;
}

std::size_t StoredModule::FileOffset(std::size_t sourceOffset) const {
  const auto after = std::ranges::upper_bound(anchors_, sourceOffset, {}, &Anchor::Source);
  const Anchor& anchor = *std::prev(after);
  return anchor.File + (sourceOffset - anchor.Source);
}

}  // namespace tarvix

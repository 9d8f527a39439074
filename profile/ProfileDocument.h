#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvix {

/// The bytes of a profile file, read by Windows' rules and edited so that every byte outside the
/// edit stays as it was. Names and values are Windows-1252; a file that begins with a UTF-16LE
/// byte-order mark is read, and edited, as UTF-16LE.
class ProfileDocument {
 public:
  /// Views `bytes`, which must outlive the document.
  explicit ProfileDocument(std::string_view bytes);

  /// The value of `key` in `section`, or nothing when either is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  /// The key names of `section` in the file's order and spelling, each once; nothing when the
  /// section is missing.
  std::optional<std::vector<std::string>> KeyNames(std::string_view section) const;

  /// The keys of `section` as KeyNames names them, each with the value of its first line as Value
  /// reads values, from one pass over the file; nothing when the section is missing.
  std::optional<std::vector<std::pair<std::string, std::string>>> Entries(
      std::string_view section) const;

  /// The section names in the file's order and spelling, each once.
  std::vector<std::string> SectionNames() const;

  /// The file's bytes with `key` in `section` set to `value`.
  std::string WithValue(std::string_view section, std::string_view key,
                        std::string_view value) const;

 private:
  std::string_view bytes_;
  bool utf16_;
};

}  // namespace tarvix

#pragma once

// A LibreOffice Basic module as a library folder stores it (`Module1.xba`): an XML document whose
// `script:module` element holds the module's source as character data, with `"`, `'`, `<`, `>`
// and `&` written as entities and a carriage return as a numeric one.
//
//   file ──► StoredModule::Open ──► Source(), to read calls in
//                                   FileOffset(), to put a source offset back in the file
//   new text ──► StoredModule::Encode ──► the bytes that stand for it in the file

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix {

/// What StoredModule::Open makes of a file.
enum class StoredModuleOutcome {
  /// The file is no stored module (no XML declaration, or its element is another): plain source.
  NotStored,
  /// The module's source is decoded.
  Decoded,
  /// The file is a stored module, but its source cannot be decoded; `Problem` says why.
  Malformed,
};

class StoredModule {
 public:
  struct Opening;

  /// The module that `file` stores, when it stores one.
  static Opening Open(std::string_view file);

  /// `text` as LibreOffice writes a module's source into the file.
  static std::string Encode(std::string_view text);

  /// The module's source, with every entity replaced by its character.
  const std::string& Source() const { return source_; }

  /// The offset in the file of the source's byte at `sourceOffset`; the end of the source maps to
  /// the start of the element's end tag.
  std::size_t FileOffset(std::size_t sourceOffset) const;

 private:
  // A source offset and the file offset it stands at, recorded after each entity; between two of
  // them source and file run byte for byte.
  struct Anchor {
    std::size_t Source;
    std::size_t File;
  };

  std::string source_;
  std::vector<Anchor> anchors_;
};

struct StoredModule::Opening {
  StoredModuleOutcome Outcome = StoredModuleOutcome::NotStored;
  /// The decoded module, when `Outcome` is `Decoded`.
  StoredModule Module;
  /// Where in the file the source cannot be decoded, when `Outcome` is `Malformed`.
  std::size_t ProblemOffset = 0;
  /// Why, as the end of a sentence about the module: "has an entity that names no character".
  std::string Problem;
};

}  // namespace tarvix

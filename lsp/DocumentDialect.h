#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "Dialect.h"

namespace tarvix::lsp {

/// What a document's own text says of the Basic it is written in.
struct DocumentDialect {
  /// What new code is written in, and what the warnings measure calls against.
  Dialect Language = Dialect::Vb4;
  /// `Option VBASupport 1`: LibreOffice runs the module as VBA, where VB's constants have values.
  bool VbaSupport = false;

  friend bool operator==(const DocumentDialect&, const DocumentDialect&) = default;
};

/// What a stretch of code says of its Basic, counted so that an edit can take out what its old
/// lines said and add what its new ones say.
struct DialectMarks {
  /// Lines that say `Option VBASupport 1`.
  std::ptrdiff_t VbaSupport = 0;
  /// Names of LibreOffice's `MB_` constants.
  std::ptrdiff_t MbConstants = 0;

  DialectMarks& operator+=(const DialectMarks& more);
  DialectMarks& operator-=(const DialectMarks& less);
};

/// The marks of `code`, whole lines from the start of a statement.
DialectMarks CountMarks(std::string_view code);

/// The dialect of a text whose marks are `marks`; `source` gives its first line.
DocumentDialect DecideDialect(std::string_view source, const DialectMarks& marks, bool stored,
                              std::optional<Dialect> setting);

/// The dialect of `source` (a stored module's decoded source, or the plain text): `setting` when
/// the client gives one; else LibreOffice Basic for a text that LibreOffice wrote (`stored`, its
/// header line `REM  *****  BASIC  *****`), that says `Option VBASupport 1`, which only LibreOffice
/// knows, or that names an `MB_` constant outside an export from VB (which begins with
/// `Attribute VB_Name` or `VERSION`); else vb4, as everywhere in Tarvix.
DocumentDialect DetectDialect(std::string_view source, bool stored, std::optional<Dialect> setting);

/// Whether the code names one of the style constants that `dialect` has, such as `vbYesNo`, or
/// `MB_YESNO` for LibreOffice Basic; names in literals and comments do not count.
bool NamesStyleConstant(std::string_view code, Dialect dialect);

}  // namespace tarvix::lsp

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CallReader.h"
#include "StoredModule.h"

/// An offset into the file's own bytes and the place an editor shows for it.
struct FilePlace {
  std::size_t Offset = 0;
  tarvix::SourcePlace Place;
};

/// One call as the file holds it: what was read, and where it stands in the file's bytes.
struct CallInFile {
  tarvix::CallOutcome Outcome;
  FilePlace Begin;
  FilePlace End;
  /// Where the refused part begins, for a call that was refused.
  FilePlace Refused;
};

/// "FILE:LINE:COLUMN: text", as compilers report a place, so that editors can go to it.
std::string PlaceReport(std::string_view name, const FilePlace& at, std::string_view text);

/// The report of a call that could not be read: "FILE:LINE:COLUMN: the style adds up to 80, ...".
std::string RefusalReport(std::string_view name, const CallInFile& call);

/// A file of Basic source as `tarvix-statement --rewrite` takes it: plain source, or a module that
/// LibreOffice stores, whose source is read decoded but whose calls are placed and written back
/// in the file's own bytes, so that nothing else in it changes.
class SourceFile {
 public:
  /// Why the bytes cannot be read: the sentence, and whether it begins with the place, as a
  /// call's report does.
  struct Failure {
    std::string Sentence;
    bool Placed = false;
  };

  /// The calls in `bytes`: every one with `all`, else the one they may hold. Nothing, with why
  /// in `failure`, when the bytes are not UTF-8 or hold a stored module that cannot be decoded;
  /// `name` names the file in it.
  static std::optional<SourceFile> Read(std::string bytes, std::string_view name, bool all,
                                        Failure& failure);

  /// Which calls an edit replaced: those from `First` on, `Removed` of them, gave way to `Added`.
  struct CallsEdit {
    std::size_t First = 0;
    std::size_t Removed = 0;
    std::size_t Added = 0;
    /// The bytes read again, before the edit and after it; whole lines, from the start of a
    /// statement. Both are the whole text when every call was read again.
    std::string Before;
    std::string_view After;
    bool Whole = false;
  };

  /// Puts `text` in place of the bytes from `begin` up to `end`, which must leave the file UTF-8,
  /// and reads its calls again. In plain source only the statements that the edit touches are
  /// read again, with the lines that a call's `Msg` build-up may reach over before and after them,
  /// so that an edit costs about its own lines; a stored module is read again whole, and none is
  /// given, with why in `failure`, when it can no longer be decoded. A file read without `all`
  /// is read again whole too.
  std::optional<CallsEdit> Edit(std::size_t begin, std::size_t end, std::string_view text,
                                std::string_view name, Failure& failure);

  const std::string& Bytes() const { return bytes_; }
  const std::vector<CallInFile>& Calls() const { return calls_; }

  /// `text` as it stands in the file: as LibreOffice encodes it in a stored module.
  std::string InFile(std::string_view text) const;

 private:
  std::string bytes_;
  bool stored_ = false;
  bool all_ = false;
  std::vector<CallInFile> calls_;
};

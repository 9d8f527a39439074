#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "CallReader.h"
#include "CodePlacement.h"

namespace tarvix {

/// What a test host's code pane holds and how it answers, the same whether the host is an object
/// in the add-in's process or a connection on the bus; with every call the add-in made of it.
struct FakeCodePane {
  /// How the host answers one of the pane's calls.
  enum class Answer {
    Gives,
    Fails,
    /// Never, so that the add-in's limit ends the wait; in process, as if it had ended it.
    NoAnswer,
    /// Only when the test releases it, with what the pane holds then.
    Held,
    /// The host has no such property, as hosts older than the code pane.
    Missing,
    /// The empty reference "/" where an object is asked for.
    Nothing,
  };

  struct Replacement {
    int StartLine;
    int StartColumn;
    int EndLine;
    int EndColumn;
    std::string Expected;
    std::string Text;

    friend bool operator==(const Replacement&, const Replacement&) = default;
    friend void PrintTo(const Replacement& r, std::ostream* os) {
      *os << r.StartLine << ":" << r.StartColumn << "-" << r.EndLine << ":" << r.EndColumn << " \""
          << r.Expected << "\" -> \"" << r.Text << "\"";
    }
  };

  Answer activeCodePane = Answer::Missing;
  Answer getSelection = Answer::Gives;
  Answer codeModule = Answer::Gives;
  Answer replaceText = Answer::Gives;
  /// What ReplaceText answers when it answers.
  bool replaced = true;

  /// Which of the host's two pane objects is active. The other one's GetSelection gives an empty
  /// first line, and is logged with the object's number.
  int activeObject = 1;
  /// What GetSelection gives: the code at the cursor, where it begins, and the cursor.
  std::string text;
  SourcePlace begin;
  SourcePlace cursor;

  /// The names of the calls made, in order.
  std::vector<std::string> calls;
  std::vector<Replacement> replacements;

  /// Holds `code` at `at`, with the cursor at `cursorAt`.
  void Holds(std::string code, SourcePlace at, SourcePlace cursorAt) {
    text = std::move(code);
    begin = at;
    cursor = cursorAt;
  }
  /// The place just after the text, as GetSelection gives it.
  SourcePlace End() const { return PlaceIn({text, begin, cursor}, text.size()); }
};

}  // namespace tarvix

#include "HostCodeEditor.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QStringView>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>
#include <string_view>

#include "CodePlacement.h"

namespace tarvix {
namespace {

// Whether the unit at `index` is the second half of a character outside the BMP.
bool ContinuesCharacter(QStringView text, qsizetype index) {
  return index > 0 && text[index].isLowSurrogate() && text[index - 1].isHighSurrogate();
}

qsizetype CharacterCount(QStringView text) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    count += ContinuesCharacter(text, i) ? 0 : 1;
  }
  return count;
}

// The place of the unit at `index` of the editor's plain text, whose lines end in LF.
CodePlace PlaceAt(QStringView text, qsizetype index) {
  const QStringView before = text.first(index);
  const qsizetype lineStart = before.lastIndexOf(u'\n') + 1;
  return {static_cast<int>(before.first(lineStart).count(u'\n') + 1),
          static_cast<int>(CharacterCount(before.sliced(lineStart)) + 1)};
}

// The index of `place` in the plain text, or none for a place past the last line or past its
// line's end.
std::optional<qsizetype> IndexOf(QStringView text, CodePlace place) {
  if (place.Line < 1 || place.Column < 1) {
    return std::nullopt;
  }
  qsizetype index = 0;
  for (int line = 1; line < place.Line; ++line) {
    const qsizetype lineEnd = text.indexOf(u'\n', index);
    if (lineEnd < 0) {
      return std::nullopt;
    }
    index = lineEnd + 1;
  }
  qsizetype lineEnd = text.indexOf(u'\n', index);
  if (lineEnd < 0) {
    lineEnd = text.size();
  }
  for (int column = 1; column < place.Column; ++column) {
    if (index >= lineEnd) {
      return std::nullopt;
    }
    ++index;
    if (index < lineEnd && ContinuesCharacter(text, index)) {
      ++index;
    }
  }
  return index;
}

// What the shown new text leaves out where it begins: the document's block and line
// separators, and blanks.
bool IsLineEndOrBlank(QChar c) {
  return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u' ' || c == u'\t';
}

}  // namespace

HostCodeEditor::HostCodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // A line of code is a line on the screen, as in every code window.
  setLineWrapMode(NoWrap);
}

CodeSelection HostCodeEditor::CurrentSelection() const {
  // Positions in the document are indexes into its plain text, one unit each, line ends too.
  const QString text = toPlainText();
  const QTextCursor cursor = textCursor();
  qsizetype begin = cursor.selectionStart();
  qsizetype end = cursor.selectionEnd();
  if (!cursor.hasSelection()) {
    const QByteArray bytes = text.toUtf8();
    const SourceSpan span =
        StatementAround(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                        static_cast<std::size_t>(QStringView(text).first(begin).toUtf8().size()));
    const QByteArrayView code(bytes);
    begin = QString::fromUtf8(code.first(static_cast<qsizetype>(span.Begin))).size();
    end = begin + QString::fromUtf8(code.sliced(static_cast<qsizetype>(span.Begin),
                                                static_cast<qsizetype>(span.End - span.Begin)))
                      .size();
  }
  return {PlaceAt(text, begin), PlaceAt(text, end), PlaceAt(text, cursor.position()),
          text.sliced(begin, end - begin)};
}

bool HostCodeEditor::Put(const CodeReplacement& replacement) {
  const QString text = toPlainText();
  const std::optional<qsizetype> begin = IndexOf(text, replacement.Start);
  const std::optional<qsizetype> end = IndexOf(text, replacement.End);
  if (!begin || !end || *end < *begin ||
      QStringView(text).sliced(*begin, *end - *begin) != replacement.Expected) {
    return false;
  }
  QTextCursor cursor(document());
  cursor.setPosition(static_cast<int>(*begin));
  cursor.setPosition(static_cast<int>(*end), QTextCursor::KeepAnchor);
  cursor.beginEditBlock();
  cursor.insertText(replacement.Text);
  cursor.endEditBlock();
  const int newEnd = cursor.position();
  int shown = static_cast<int>(*begin);
  while (shown < newEnd && IsLineEndOrBlank(document()->characterAt(shown))) {
    ++shown;
  }
  cursor.setPosition(shown);
  cursor.setPosition(newEnd, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  return true;
}

Async<CodeSelection> HostCodeEditor::Selection() {
  co_return CurrentSelection();
}

Async<bool> HostCodeEditor::Replace(CodeReplacement replacement) {
  co_return Put(replacement);
}

}  // namespace tarvix

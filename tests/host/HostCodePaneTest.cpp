/*
 * Serves the host's code window in the test process and calls it over a private bus through a
 * second connection, as an add-in would. Show() puts a text with a marked cursor or selection into
 * the editor; GetSelection and ReplaceText then go over the bus, and the result is compared with
 * the editor's own state. Caller and host share one thread, so the calls keep serving events while
 * they wait. Places are lines and columns counted from 1 in characters, and an end column is the
 * one just after the last character.
 */
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <optional>
#include <ostream>

#include "BusSession.h"
#include "HostApplication.h"
#include "HostCodeEditor.h"
#include "HostCodeWindow.h"
#include "HostSessionTest.h"
#include "HostWindow.h"
#include "TemporaryFolder.h"

namespace tarvix {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads stand in the namespace
// of their types and outside the unnamed one. Without them a failed comparison would print raw
// bytes.
void PrintTo(const CodePlace& place, std::ostream* out) {
  *out << place.Line << ':' << place.Column;
}

// Prints, for example, 2:5-2:16 cursor 2:16, followed by the text in quotes.
void PrintTo(const CodeSelection& selection, std::ostream* out) {
  *out << selection.Start.Line << ':' << selection.Start.Column << '-' << selection.End.Line << ':'
       << selection.End.Column << " cursor " << selection.Cursor.Line << ':'
       << selection.Cursor.Column << " \"" << selection.Text.toStdString() << '"';
}

namespace {

// The code window of a reference host in this process, reached over a private bus as an add-in
// reaches it.
class HostCodePaneTest : public testing::Test {
 protected:
  // The order matters: the bus has to be up before a connection is made, and the window needs its
  // connection when it is built.
  void SetUp() override {
    session_ = std::make_unique<BusSession>();
    ASSERT_TRUE(session_->IsUp());
    host_ = session_->Connect(QStringLiteral("codehost"));
    window_ = std::make_unique<HostWindow>(host_);
    ASSERT_TRUE(window_->IsServing());
    addIn_ = session_->Connect(QStringLiteral("addin"));
  }

  void TearDown() override {
    // The window serves on a connection to this session's bus, so it goes before the session does.
    window_.reset();
    session_.reset();
  }

  HostCodeEditor* Editor() const { return window_->CodeEditor(); }

  /// Shows `marked` in the code window: "|" is the cursor and "[" the other end of the
  /// selection, both taken out of the text.
  void Show(QString marked) const {
    // Needs a "|" in the text. The "[" is taken out first, so the cursor's index is already right
    // for the final text, while the anchor moves back by one if the "|" stood before it. "Be[ep|"
    // gives anchor 2 and cursor 4; "|MsgBox[" gives cursor 0 and anchor 6, a backward selection.
    const qsizetype anchor = marked.indexOf(u'[');
    if (anchor >= 0) {
      marked.remove(anchor, 1);
    }
    const qsizetype cursor = marked.indexOf(u'|');
    marked.remove(cursor, 1);
    // Setting the plain text also clears the undo history, so any undo step found later comes from
    // the call under test.
    Editor()->setPlainText(marked);
    QTextCursor place(Editor()->document());
    place.setPosition(static_cast<int>(anchor < 0        ? cursor
                                       : anchor > cursor ? anchor - 1
                                                         : anchor));
    // Moving with KeepAnchor leaves the anchor behind and so selects the text between; with no "["
    // both positions are equal and nothing is selected.
    place.setPosition(static_cast<int>(cursor), QTextCursor::KeepAnchor);
    Editor()->setTextCursor(place);
  }

  /// A call as the add-in makes it, while this process serves the host's side.
  QDBusMessage Call(const QString& path, const QString& interface, const QString& member,
                    const QVariantList& arguments = {}) const {
    QDBusMessage call =
        QDBusMessage::createMethodCall(host_.baseService(), path, interface, member);
    call.setArguments(arguments);
    // BlockWithGui keeps the event loop running. With a plain blocking call the host, living in
    // this same thread, could never answer.
    return addIn_.call(call, QDBus::BlockWithGui);
  }

  QString ObjectProperty(const QString& path, const QString& interface,
                         const QString& property) const {
    const QDBusMessage reply = Call(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, property});
    // An error comes back as its message, so a comparison with a path fails and shows the cause.
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments()
                                                            .value(0)
                                                            .value<QDBusVariant>()
                                                            .variant()
                                                            .value<QDBusObjectPath>()
                                                            .path()
                                                      : reply.errorMessage();
  }

  QString Pane() const {
    return ObjectProperty(QStringLiteral("/VBExt/Application"), QStringLiteral("VBExt.Application"),
                          QStringLiteral("ActiveCodePane"));
  }
  QString Module() const {
    // Takes the add-in's own route, first to the active pane and from there to its module, so two
    // property calls are made each time.
    return ObjectProperty(Pane(), QStringLiteral("VBExt.CodePane"), QStringLiteral("CodeModule"));
  }

  std::optional<CodeSelection> GetSelection() const {
    const QDBusMessage reply =
        Call(Pane(), QStringLiteral("VBExt.CodePane"), QStringLiteral("GetSelection"));
    const QVariantList values = reply.arguments();
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // Six integers and a string. The values are indexed below, so a reply of another shape returns
    // nullopt before it is touched.
    EXPECT_EQ(reply.signature(), QStringLiteral("iiiiiis"));
    if (reply.signature() != QStringLiteral("iiiiiis")) {
      return std::nullopt;
    }
    return CodeSelection{{values[0].toInt(), values[1].toInt()},
                         {values[2].toInt(), values[3].toInt()},
                         {values[4].toInt(), values[5].toInt()},
                         values[6].toString()};
  }

  std::optional<bool> ReplaceText(const CodeReplacement& change) const {
    const QDBusMessage reply =
        Call(Module(), QStringLiteral("VBExt.CodeModule"), QStringLiteral("ReplaceText"),
             {change.Start.Line, change.Start.Column, change.End.Line, change.End.Column,
              change.Expected, change.Text});
    EXPECT_EQ(reply.signature(), QStringLiteral("b")) << reply.errorMessage().toStdString();
    // Keeps an error reply, which gives nullopt, apart from a refused replacement, which is a
    // proper reply of false.
    if (reply.signature() != QStringLiteral("b")) {
      return std::nullopt;
    }
    return reply.arguments().value(0).toBool();
  }

  std::unique_ptr<BusSession> session_;
  // A placeholder, as QDBusConnection can't be default-constructed; SetUp assigns the real
  // connection.
  QDBusConnection host_{QString()};
  QDBusConnection addIn_{QString()};
  std::unique_ptr<HostWindow> window_;
};

TEST_F(HostCodePaneTest, TheHostsCodeWindowIsItsActivePaneAndAHostWithoutOneHasNone) {
  EXPECT_EQ(Pane(), QStringLiteral("/VBExt/CodePane/1"));
  EXPECT_EQ(Module(), QStringLiteral("/VBExt/CodeModule/1"));

  const QDBusConnection other = session_->Connect(QStringLiteral("plainhost"));
  // A host application on its own, without the window that brings a code editor.
  const HostApplication plain(other, QStringLiteral("vb4"));
  ASSERT_TRUE(plain.IsServing());
  QDBusMessage get = QDBusMessage::createMethodCall(
      other.baseService(), QStringLiteral("/VBExt/Application"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QStringLiteral("VBExt.Application") << QStringLiteral("ActiveCodePane");
  const QDBusMessage reply = addIn_.call(get, QDBus::BlockWithGui);
  // A D-Bus object path can't be empty, so the root path is the answer that means no pane.
  EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>(),
            QDBusObjectPath(QStringLiteral("/")));
}

TEST_F(HostCodePaneTest, GivesTheSelectionOrElseTheWholeStatementAroundTheCursor) {
  struct Case {
    const char* name;
    QString marked;
    CodeSelection expected;
  };
  const QString statement =
      QStringLiteral("    If MsgBox(\"Save?\", _\n        vbYesNo) = vbYes Then");
  // Start comes before end even if the selection was made backwards; only the cursor shows the
  // direction, as at 2:5 in the second row. Without a selection the range runs from column 1 of
  // the statement's first line to the end of its last, indentation included, wherever in it the
  // cursor stands. On the blank line of four spaces that gives 2:1 to 2:5 with the cursor at 2:3.
  const Case cases[] = {
      {"a selection",
       QStringLiteral("Sub A\n    [MsgBox \"Hi\"|\nEnd Sub"),
       {{2, 5}, {2, 16}, {2, 16}, QStringLiteral("MsgBox \"Hi\"")}},
      {"a selection made backwards",
       QStringLiteral("Sub A\n    |MsgBox[ \"Hi\"\nEnd Sub"),
       {{2, 5}, {2, 11}, {2, 5}, QStringLiteral("MsgBox")}},
      {"a selection over lines",
       QStringLiteral("Sub A\n    Be[ep\nEnd| Sub"),
       {{2, 7}, {3, 4}, {3, 4}, QStringLiteral("ep\nEnd")}},
      {"a continued statement, the cursor on its last line",
       QStringLiteral("Sub A\n    If MsgBox(\"Save?\", _\n        vbYesNo) = vbYes Th|en\nEnd Sub"),
       {{2, 1}, {3, 30}, {3, 28}, statement}},
      {"a continued statement, the cursor on its first line",
       QStringLiteral("Sub A\n    If Msg|Box(\"Save?\", _\n        vbYesNo) = vbYes Then\nEnd Sub"),
       {{2, 1}, {3, 30}, {2, 11}, statement}},
      {"a statement on one line",
       QStringLiteral("Sub A\n    Beep|\n    MsgBox \"x\"\nEnd Sub"),
       {{2, 1}, {2, 9}, {2, 9}, QStringLiteral("    Beep")}},
      {"an empty line", QStringLiteral("Sub A\n|\nEnd Sub"), {{2, 1}, {2, 1}, {2, 1}, QString()}},
      {"a blank line",
       QStringLiteral("Sub A\n  |  \nEnd Sub"),
       {{2, 1}, {2, 5}, {2, 3}, QStringLiteral("    ")}},
      {"an empty module", QStringLiteral("|"), {{1, 1}, {1, 1}, {1, 1}, QString()}},
      // U+1D11E takes two UTF-16 units and four UTF-8 bytes, and counts as one column.
      {"characters outside the BMP and accents",
       QStringLiteral("' \U0001D11E\nMsgBox \"\u00e9\U0001D11E\"|"),
       {{2, 1}, {2, 12}, {2, 12}, QStringLiteral("MsgBox \"\u00e9\U0001D11E\"")}},
      {"a selection after characters outside the BMP",
       QStringLiteral("\U0001D11E\U0001D11E [x|"),
       {{1, 4}, {1, 5}, {1, 5}, QStringLiteral("x")}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Show(row.marked);
    EXPECT_EQ(GetSelection(), row.expected);
  }
}

TEST_F(HostCodePaneTest, ReplacesOnlyWhatStillStandsThereAsOneUndoStepAndSelectsTheNewText) {
  struct Case {
    const char* name;
    QString before;
    CodeReplacement change;
    bool replaced;
    QString after;
    CodeSelection shown;  // the selection after the change
  };
  const QString code = QStringLiteral(
      "Sub A\n    If MsgBox(\"Save?\", vbYesNo) = vbYes Then Save\n\n    Beep\nEnd Sub");
  const QString call = QStringLiteral("MsgBox(\"Save?\", vbYesNo)");
  const QString written = QStringLiteral("MsgBox(\"Save?\" , vbExclamation+vbYesNo)");
  const QString statement = QStringLiteral("MsgBox \"x\"");
  // Works on a copy of `code` and replaces every occurrence of `from`, so the patterns passed
  // below are chosen to occur once.
  const auto with = [&](const char* from, const QString& to) {
    return QString(code).replace(QLatin1String(from), to);
  };
  // The new selection leaves out leading line ends and indentation. Inserting a line end, four
  // spaces and the ten-character statement at 4:9 selects 5:5 to 5:15. With CR LF and a tab it is
  // 5:2 to 5:12, since CR LF makes one line end and a tab counts as one column. The replacement
  // over lines likewise starts at 3:5, after its four spaces.
  const Case cases[] = {
      {"a call inside its statement",
       code,
       {{2, 8}, {2, 32}, call, written},
       true,
       QString(code).replace(call, written),
       {{2, 8}, {2, 47}, {2, 47}, written}},
      {"a place that the user has typed in meanwhile",
       with("vbYesNo)", QStringLiteral("vbYesNoCancel)")),
       {{2, 8}, {2, 32}, call, written},
       false,
       with("vbYesNo)", QStringLiteral("vbYesNoCancel)")),
       {}},
      {"an insertion on an empty line",
       code,
       {{3, 1}, {3, 1}, QString(), statement},
       true,
       with("Save\n\n", QStringLiteral("Save\n") + statement + u'\n'),
       {{3, 1}, {3, 11}, {3, 11}, statement}},
      {"an insertion on a new line after a statement, indented like it",
       code,
       {{4, 9}, {4, 9}, QString(), QStringLiteral("\n    ") + statement},
       true,
       with("Beep\n", QStringLiteral("Beep\n    ") + statement + u'\n'),
       {{5, 5}, {5, 15}, {5, 15}, statement}},
      {"an insertion whose line end is CR LF",
       code,
       {{4, 9}, {4, 9}, QString(), QStringLiteral("\r\n\t") + statement},
       true,
       with("Beep\n", QStringLiteral("Beep\n\t") + statement + u'\n'),
       {{5, 2}, {5, 12}, {5, 12}, statement}},
      {"a replacement over lines",
       code,
       {{3, 1}, {4, 9}, QStringLiteral("\n    Beep"), QStringLiteral("    Beep : ") + statement},
       true,
       with("\n\n    Beep\n", QStringLiteral("\n    Beep : ") + statement + u'\n'),
       {{3, 5}, {3, 22}, {3, 22}, QStringLiteral("Beep : ") + statement}},
      {"columns in characters outside the BMP",
       QStringLiteral("MsgBox \"\U0001D11E\" , 16"),
       {{1, 14}, {1, 16}, QStringLiteral("16"), QStringLiteral("48")},
       true,
       QStringLiteral("MsgBox \"\U0001D11E\" , 48"),
       {{1, 14}, {1, 16}, {1, 16}, QStringLiteral("48")}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Show(row.before + u'|');
    // Taken before the call, so that a refused change can be shown to have left the cursor in
    // place.
    const CodeSelection untouched = Editor()->CurrentSelection();
    EXPECT_EQ(ReplaceText(row.change), row.replaced);
    EXPECT_EQ(Editor()->toPlainText(), row.after);
    if (!row.replaced) {
      EXPECT_FALSE(Editor()->document()->isUndoAvailable());
      EXPECT_EQ(Editor()->CurrentSelection(), untouched) << "the cursor stays where it was";
      // A refused row has no `shown` value and nothing to undo, so the checks below don't apply to
      // it.
      continue;
    }
    EXPECT_EQ(Editor()->CurrentSelection(), row.shown);
    QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Editor()->toPlainText(), row.before) << "Ctrl+Z once restores the text";
    // If the change had been recorded as a removal and an insertion, a second step would still be
    // left here.
    EXPECT_FALSE(Editor()->document()->isUndoAvailable()) << "the change was one step";
  }
}

TEST_F(HostCodePaneTest, APlaceOutsideTheTextChangesNothing) {
  const QString code = QStringLiteral("Sub A\n    Beep\nEnd Sub");
  struct Case {
    const char* name;
    CodeReplacement change;
  };
  const Case cases[] = {
      {"a line past the last", {{4, 1}, {4, 1}, QString(), QStringLiteral("x")}},
      {"an end past the last line", {{3, 1}, {4, 1}, QStringLiteral("End Sub\n"), QString()}},
      {"a column past its line's end", {{2, 10}, {2, 10}, QString(), QStringLiteral("x")}},
      {"an end past its line's end", {{2, 5}, {2, 10}, QStringLiteral("Beep\n"), QString()}},
      {"line 0", {{0, 1}, {1, 1}, QString(), QStringLiteral("x")}},
      {"column 0", {{1, 0}, {1, 1}, QString(), QStringLiteral("x")}},
      {"an end before the start", {{2, 9}, {2, 5}, QString(), QStringLiteral("x")}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Show(code + u'|');
    // Compared with false, so an error reply, which gives nullopt, would fail here too.
    EXPECT_EQ(ReplaceText(row.change), false);
    EXPECT_EQ(Editor()->toPlainText(), code);
    EXPECT_FALSE(Editor()->document()->isUndoAvailable());
  }
  Show(code + u'|');
  // "End Sub" has seven characters, so 3:8 is the last valid place: the boundary itself is
  // allowed, one past it isn't.
  EXPECT_EQ(ReplaceText({{3, 8}, {3, 8}, QString(), QStringLiteral("\n")}), true)
      << "the end of the last line is in the text";
}

TEST_F(HostCodePaneTest, OpensAModuleFromAFileInTheWindowsOwnLineEnds) {
  TemporaryFolder folder;
  const auto file = [&](const char* name, const QByteArray& bytes) {
    const QString path = QString::fromStdString((folder.Path() / name).string());
    QFile out(path);
    // EXPECT, since ASSERT can't be used in a lambda that returns a value. The file is closed and
    // its bytes written out when `out` goes out of scope.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  };
  const QString module = file("Module1.bas", "Sub A\r\n    MsgBox \"\xc3\xa9\"\r\nEnd Sub\r\n");
  // No value means success; a failure would return its sentence.
  EXPECT_EQ(window_->OpenModule(module), std::nullopt);
  // The CR LF pairs become single LF characters, and the one at the end of the file is kept as a
  // last, empty line.
  EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("Sub A\n    MsgBox \"\u00e9\"\nEnd Sub\n"));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Module1.bas - Tarvix Host"));
  // Sets the same text again only to place the cursor, since the selection depends on it. The line
  // has 14 characters with the accented letter counted once, so it ends at column 15.
  Show(QStringLiteral("Sub A\n    MsgBox \"\u00e9\"|\nEnd Sub\n"));
  EXPECT_EQ(GetSelection(),
            (CodeSelection{{2, 1}, {2, 15}, {2, 15}, QStringLiteral("    MsgBox \"\u00e9\"")}))
      << "line ends are LF, as the window holds them";

  struct Case {
    const char* name;
    QString path;
    const char* sentence;
  };
  // The first path leads through a regular file as if it were a folder, so it can't be opened. In
  // the last row the byte E9 is followed by a quotation mark, which isn't a valid UTF-8 sequence.
  const Case refused[] = {
      {"a missing file", file("gone", "") + QStringLiteral("/x.bas"),
       "The module %1 cannot be read: "},
      {"a folder", QString::fromStdString(folder.Path().string()),
       "The module %1 cannot be read: "},
      {"text that is not UTF-8", file("Latin1.bas", "MsgBox \"\xe9\"\n"),
       "The module %1 is not UTF-8 text."},
  };
  for (const Case& row : refused) {
    SCOPED_TRACE(row.name);
    const std::optional<QString> failure = window_->OpenModule(row.path);
    ASSERT_TRUE(failure);
    // Only the beginning is compared, because the reason after the colon comes from the system and
    // may differ. The check for the closing full stop covers the end of the sentence.
    EXPECT_TRUE(failure->startsWith(QString::fromUtf8(row.sentence).arg(row.path)))
        << failure->toStdString();
    EXPECT_TRUE(failure->endsWith(u'.'));
    EXPECT_EQ(Editor()->toPlainText(), QStringLiteral("Sub A\n    MsgBox \"\u00e9\"\nEnd Sub\n"))
        << "the code window keeps what it showed";
  }
}

}  // namespace
}  // namespace tarvix

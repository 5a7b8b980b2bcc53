// A report document's text encoding as the user meets it: what a file shows
// as it opens (plain text that starts as UTF-8, the suite's reports in their
// code page), View > Encoding with its checks and the column display, and
// Save As writing the bytes it read back unchanged around an edit.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "ViewFixture.h"
#include "docview/CommandIds.h"

using tv::CProjectView;

namespace {

using EncodingDoc = ViewFixture;

const QByteArray kArgerUtf8("\xC3\x84rger \xE2\x82\xAC\n");  // "Ärger €"
const QByteArray kArger1252("\xC4rger \x80\n");

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Copied(CProjectView* view) {
  QGuiApplication::clipboard()->clear();
  view->selectAll();
  view->copy();
  return QGuiApplication::clipboard()->text();
}

bool Checked(CProjectView* view, int id) {
  tv::CmdUI ui;
  ui.id = id;
  view->OnUpdateCmdUI(ui);
  return ui.checked;
}

TEST_F(EncodingDoc, OpensPlainUtf8AsUtf8AndReportsInTheSuitesCodePage) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString shown;
    int checked;  // the View > Encoding item that carries the mark
  };
  const std::vector<Case> cases = {
      {"a.txt", kArgerUtf8, QString::fromUtf8("\u00C4rger \u20AC\n"), tv::cmd::kViewEncodingUtf8},
      {"b.srp", kArgerUtf8, QString::fromUtf8("\u00C3\u201Erger \u00E2\u201A\u00AC\n"), tv::cmd::kViewEncoding1252},
      {"c.txt", kArger1252, QString::fromUtf8("\u00C4rger \u20AC\n"), tv::cmd::kViewEncoding1252},
      {"d.log", "plain ascii\n", QStringLiteral("plain ascii\n"), tv::cmd::kViewEncoding1252},
  };
  for (const Case& c : cases) {
    tv::CREDoc* doc = Open(WriteFile(QString::fromLatin1(c.name), c.bytes));
    ASSERT_NE(doc, nullptr) << c.name;
    CProjectView* view = ViewOf(doc);
    EXPECT_EQ(Copied(view), c.shown) << c.name;
    EXPECT_TRUE(Checked(view, c.checked)) << c.name;
    EXPECT_FALSE(Checked(view, c.checked == tv::cmd::kViewEncodingUtf8 ? tv::cmd::kViewEncoding1252
                                                                        : tv::cmd::kViewEncodingUtf8))
        << c.name;
  }
}

TEST_F(EncodingDoc, ViewEncodingSwitchesAndTheColumnFollows) {
  tv::CREDoc* doc = Open(WriteFile("a.txt", kArgerUtf8));
  CProjectView* view = ViewOf(doc);
  view->setSelection(10, 10);  // after the euro sign
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneColumn), QStringLiteral("Col 8  UTF-8"));
  ASSERT_TRUE(view->OnCmdMsg(tv::cmd::kViewEncoding1252));
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneColumn), QStringLiteral("Col 11  Windows-1252"));
  EXPECT_TRUE(Checked(view, tv::cmd::kViewEncoding1252));
  EXPECT_EQ(Copied(view), QString::fromUtf8("\u00C3\u201Erger \u00E2\u201A\u00AC\n"));
  view->setSelection(1, 1);  // between the two bytes of Ä, one character each now
  ASSERT_TRUE(view->OnCmdMsg(tv::cmd::kViewEncodingUtf8));
  EXPECT_EQ(view->caretPosition(), 0);
  EXPECT_EQ(host->panes.value(tv::cmd::kPaneColumn), QStringLiteral("Col 1  UTF-8"));
  EXPECT_FALSE(doc->IsModified()) << "reading the bytes anew changes no byte";
}

TEST_F(EncodingDoc, SaveAsWritesTheBytesItReadAroundAnEditInTheirEncoding) {
  struct Case {
    const char* name;
    QByteArray bytes;
    int64_t at;         // where the edit is typed
    QByteArray typed;   // what lands on disk for "ß€"
  };
  // A UTF-8 text with a byte of no sequence past the part that decided it,
  // and a report whose bytes are the suite's code page.
  QByteArray utf8;
  while (utf8.size() < 70 * 1024) utf8 += kArgerUtf8;
  utf8 += QByteArray("tail \xFF\xC3 end\n");
  const std::vector<Case> cases = {
      {"long.txt", utf8, 17, QByteArray("\xC3\x9F\xE2\x82\xAC")},
      {"r.srp", QByteArray("\xC4rger \x80\r\n\xE9t\xE9\r\n"), 3, QByteArray("\xDF\x80")},
  };
  for (const Case& c : cases) {
    tv::CREDoc* doc = Open(WriteFile(QString::fromLatin1(c.name), c.bytes));
    ASSERT_NE(doc, nullptr) << c.name;
    CProjectView* view = ViewOf(doc);
    view->setSelection(c.at, c.at);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\u00DF\u20AC"));
    QApplication::sendEvent(view, &press);
    const QString copy = dir.filePath(QStringLiteral("copy-") + QString::fromLatin1(c.name));
    ASSERT_TRUE(doc->SaveTextAs(copy)) << c.name;
    const QByteArray expected = c.bytes.left(c.at) + c.typed + c.bytes.mid(c.at);
    const QByteArray written = ReadBytes(copy);
    ASSERT_EQ(written.size(), expected.size()) << c.name;
    EXPECT_TRUE(written == expected) << c.name;
  }
}

}  // namespace

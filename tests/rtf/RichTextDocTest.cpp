// Rich-text files in the report document: shown with their formats, edited
// with the character commands, saved back as rich text, printed with their
// fonts; damaged files show what could be read and a warning.
#include "ViewFixture.h"

#include "docview/CommandIds.h"
#include "print/PrintCore.h"
#include "RtfTestUtil.h"

#include <QFileDialog>
#include <QPrinter>
#include <QProcess>
#include <QtTest/QTest>

#include <string>
#include <utility>
#include <vector>

using tv::CREDoc;

namespace {

QByteArray Fixture(const char* name) {
  QFile f(QStringLiteral(TV_SOURCE_DIR "/tests/rtf/fixtures/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

using Runs = std::vector<std::pair<int64_t, tv::CharFormat>>;

Runs RunsOf(const tv::TextBuffer& buf) {
  Runs runs;
  buf.forEachFormatRun(0, buf.length(), [&](int64_t a, int64_t, const tv::CharFormat& f) {
    if (!runs.empty() && runs.back().second.differingProperties(f) == 0) return;
    runs.emplace_back(a, f);
  });
  return runs;
}

int64_t Find(tv::TextView* view, const char* word) { return view->textRange(0, -1).indexOf(word); }

}  // namespace

using RichTextDoc = ViewFixture;

TEST_F(RichTextDoc, OpensWithFormatsEditsSavesAndReopensTheSame) {
  CREDoc* doc = Open(WriteFile("formats.rtf", Fixture("formats-writer.rtf")));
  ASSERT_NE(doc, nullptr);
  tv::CProjectView* view = ViewOf(doc);
  EXPECT_TRUE(doc->IsRichText());
  EXPECT_EQ(doc->GetDocKindFlag(), 1);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(messages.empty());
  const int64_t bold = Find(view, "bold");
  ASSERT_GT(bold, 0);
  EXPECT_TRUE(view->buffer().charFormat(bold, bold + 4).effects & tv::CFE_BOLD);
  EXPECT_EQ(view->buffer().charFormat(bold, bold + 4).face(), "Liberation Serif");

  // Bold a word with the command, as the toolbar does.
  const int64_t word = Find(view, "italic");
  view->setSelection(word, word + 6);
  ASSERT_TRUE(view->OnCmdMsg(tv::cmd::kCharBold));
  const tv::CharFormat f = view->buffer().charFormat(word, word + 6);
  EXPECT_EQ(f.effects & (tv::CFE_BOLD | tv::CFE_ITALIC), tv::CFE_BOLD | tv::CFE_ITALIC);
  EXPECT_TRUE(doc->IsModified());

  const QByteArray text = view->textRange(0, -1);
  const Runs runs = RunsOf(view->buffer());
  const QString copy = dir.filePath("copy.rtf");
  host->prompts.saveAs = [&](QFileDialog& d) {
    d.selectFile(copy);
    static_cast<QDialog&>(d).accept();
    return d.result();
  };
  ASSERT_TRUE(doc->OnCmdMsg(tv::cmd::kFileSaveAs));
  EXPECT_FALSE(doc->IsModified());
  CloseAll();

  CREDoc* again = Open(copy);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->IsRichText());
  EXPECT_EQ(ViewOf(again)->textRange(0, -1), text);
  const Runs back = RunsOf(ViewOf(again)->buffer());
  ASSERT_EQ(back.size(), runs.size());
  for (size_t k = 0; k < runs.size(); ++k) {
    EXPECT_EQ(back[k].first, runs[k].first) << k;
    EXPECT_EQ(back[k].second.differingProperties(runs[k].second), 0u) << k;
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(RichTextDoc, DamagedRichTextShowsWhatCouldBeReadAndWarnsOnce) {
  CREDoc* doc = Open(WriteFile("cut.rtf", "{\\rtf1\\ansi abc{\\b de"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(ViewOf(doc)->textRange(0, -1), QByteArray("abcde"));
  QTRY_COMPARE_WITH_TIMEOUT(messages.size(), size_t(1), 2000);
  EXPECT_TRUE(messages[0].text.contains(QStringLiteral("cut short"))) << messages[0].text.toStdString();
  QTest::qWait(200);
  EXPECT_EQ(messages.size(), 1u);
}

// Files no converter turns into text, and plain text named .rtf, open as
// their bytes; a plain document saved under a .rtf name stays plain text.
TEST_F(RichTextDoc, OtherKindsAndPlainTextKeepTheirBytes) {
  const QByteArray compound = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest";
  CREDoc* word = Open(WriteFile("old.doc", compound));
  ASSERT_NE(word, nullptr);
  EXPECT_FALSE(word->IsRichText());
  EXPECT_EQ(word->GetDocKindFlag(), 1);
  EXPECT_EQ(ViewOf(word)->textRange(0, -1), compound);

  CREDoc* plain = Open(WriteFile("notes.rtf", "plain {text}\n"));
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->IsRichText());
  ASSERT_TRUE(plain->SaveTextAs(dir.filePath("copy.rtf")));
  QFile f(dir.filePath("copy.rtf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("plain {text}\n"));
}

// Printing goes through the page loop with each run's font: the PDF holds the
// faces the document asked for, and a page per page break.
TEST(RichTextPrint, PrintsWithTheDocumentsFonts) {
  tv::test::StringSource src{Fixture("formats-writer.rtf").toStdString()};
  auto reader = std::make_shared<tv::RtfStreamIn>(src.stream());
  tv::StreamInOptions options;
  options.formatRuns = reader;
  tv::EditStream stream = reader->stream();
  tv::TextBuffer buffer;
  buffer.streamIn(stream, options);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  const tv::PrintOutcome outcome = tv::PrintText(printer, buffer, {0, buffer.length()}, {500, 500, 500, 500}, "job", {});
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.pages, 2);
  QProcess fonts;
  fonts.start(QStringLiteral("pdffonts"), {pdf});
  ASSERT_TRUE(fonts.waitForFinished(60000));
  const QString list = QString::fromLatin1(fonts.readAllStandardOutput());
  // Bold and italic faces, the fixed-pitch face and the sans face all reach the
  // page (whichever installed fonts stand in for the faces named).
  for (const char* face : {"Bold", "Italic", "Mono", "Sans"})
    EXPECT_TRUE(list.contains(QLatin1String(face))) << face << "\n" << list.toStdString();
}

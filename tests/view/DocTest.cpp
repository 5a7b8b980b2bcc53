#include "ViewFixture.h"

#include "core/DocPrefs.h"

#include <QFileInfo>
#include <QtTest/QTest>

using tv::CREDoc;

namespace {

void WriteDword(const char* key, const char* name, uint32_t value) {
  ASSERT_EQ(tv::CRegistryStore::Instance().WriteDword(nullptr, tv::HKEY_CURRENT_USER, key, name, value), 0);
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

}  // namespace

using ReportDoc = ViewFixture;

TEST_F(ReportDoc, OrientationAtConstructionAndAfterOpening) {
  const struct {
    int app;
    int param;  // ParamDocOrientation, 0 = absent
    int constructed;
  } cases[] = {{1, 2, 2}, {1, 0, 1}, {1, 1, 1}, {0, 2, 0}, {2, 2, 2}};
  for (const auto& c : cases) {
    host->settings->SetOrientation(c.app);
    tv::CRegistryStore::Instance().DeleteValue(nullptr, tv::HKEY_CURRENT_USER, tv::kPageSetupKey,
                                               "ParamDocOrientation");
    if (c.param) WriteDword(tv::kPageSetupKey, "ParamDocOrientation", c.param);
    CREDoc fresh;
    EXPECT_EQ(fresh.GetDocPrefs()->GetOrientation(), c.constructed) << c.app << " " << c.param;
  }
  host->settings->SetOrientation(1);
  WriteDword(tv::kPageSetupKey, "ParamDocOrientation", 2);
  CREDoc* doc = Open(WriteFile("a.srp", "a\r\n"));
  EXPECT_EQ(doc->GetDocPrefs()->GetOrientation(), 1) << "opening takes the application's orientation again";
  EXPECT_EQ(doc->GetDocPrefs()->GetMargins(), (tv::Rect{500, 500, 500, 500}));
  EXPECT_STREQ(doc->GetDocPrefs()->m_szDocName, QFile::encodeName(dir.filePath("a.srp")).constData());
}

TEST_F(ReportDoc, ReadOnlyFromSettingOrOneRunRequest) {
  const struct {
    uint8_t setting;
    int param;  // ParamDocOpenReadOnly, -1 = absent
    bool readOnly;
  } cases[] = {{0, -1, false}, {0, 0, false}, {0, 1, true}, {0, 7, true}, {1, -1, true}, {1, 0, true}};
  const QString path = WriteFile("a.srp", "text\r\n");
  for (const auto& c : cases) {
    host->settings->SetOpenReadOnly(c.setting);
    tv::CRegistryStore::Instance().DeleteValue(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey,
                                               "ParamDocOpenReadOnly");
    if (c.param >= 0) WriteDword(tv::kSettingsKey, "ParamDocOpenReadOnly", static_cast<uint32_t>(c.param));
    CREDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    tv::CProjectView* view = ViewOf(doc);
    EXPECT_EQ(view->isReadOnly(), c.readOnly) << int(c.setting) << " " << c.param;
    view->setSelection(0, 0);
    QTest::keyClicks(view, "xy");
    EXPECT_EQ(view->textRange(0, 2) == "xy", !c.readOnly);
    CloseAll();
  }
}

TEST_F(ReportDoc, OpenLoadsEveryByteAndIsUnmodified) {
  CREDoc* doc = Open(WriteFile("a.srp", QByteArray("A\r\nB\r\n\fPAGE 2\rX\r\n")));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(ViewOf(doc)->textRange(0, -1), QByteArray("A \nB \n\fPAGE 2\rX \n"));
  EXPECT_EQ(doc->GetDocKindFlag(), 0);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_FALSE(ViewOf(doc)->isModified());
  EXPECT_EQ(doc->GetPath(), dir.filePath("a.srp"));
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("a.srp"));

  CREDoc* rtf = Open(WriteFile("b.srp", "{\\rtf1 hello}"));
  ASSERT_NE(rtf, nullptr);
  EXPECT_EQ(rtf->GetDocKindFlag(), 1);
  EXPECT_EQ(ViewOf(rtf)->textRange(0, -1), QByteArray("{\\rtf1 hello}")) << "shown as its source for now";
}

TEST_F(ReportDoc, MissingFileFailsAndLeavesNoWindow) {
  EXPECT_EQ(Open(dir.filePath("missing.srp")), nullptr);
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
  ASSERT_EQ(messages.size(), 1u);
}

TEST_F(ReportDoc, PendingTitleNamesOnlyTheFirstDocument) {
  host->settings->SetPendingTitle("Plant 7 Scan");
  CREDoc* first = Open(WriteFile("a.srp", "a\r\n"));
  CREDoc* second = Open(WriteFile("b.srp", "b\r\n"));
  EXPECT_EQ(first->GetTitle(), QStringLiteral("Plant 7 Scan"));
  EXPECT_EQ(second->GetTitle(), QStringLiteral("b.srp"));
  EXPECT_FALSE(host->settings->HasPendingTitle());
}

TEST_F(ReportDoc, NewDocumentIsPlainTextWithoutMargins) {
  CREDoc* doc = static_cast<CREDoc*>(tmpl->OpenDocumentFile(QString(), host->area, false));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetDocKindFlag(), 0);
  EXPECT_EQ(doc->GetDocPrefs()->GetMargins(), (tv::Rect{0, 0, 0, 0}));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(ViewOf(doc)->textLength(), 0);
}

TEST_F(ReportDoc, ClosingAChangedReportAsksDiscardOrCancel) {
  const QString path = WriteFile("a.srp", "abc\r\n");
  CREDoc* doc = Open(path);
  tv::CProjectView* view = ViewOf(doc);
  QTest::keyClicks(view, "zz");
  ASSERT_TRUE(doc->IsModified());

  answer = QMessageBox::Cancel;
  FrameOf(doc)->close();
  QApplication::processEvents();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].buttons, QMessageBox::Discard | QMessageBox::Cancel);
  EXPECT_EQ(host->area->subWindowList().size(), 1) << "cancel keeps the window";

  answer = QMessageBox::Discard;
  FrameOf(doc)->close();
  QApplication::processEvents();
  EXPECT_TRUE(host->area->subWindowList().isEmpty());
  EXPECT_EQ(ReadAll(path), QByteArray("abc\r\n")) << "the report file is never written";
}

TEST_F(ReportDoc, SaveAsWritesTheTextWithTheReportsLineEnds) {
  const QString path = WriteFile("a.srp", "one\r\ntwo \r\n");
  CREDoc* doc = Open(path);
  tv::CProjectView* view = ViewOf(doc);
  view->setSelection(view->textLength(), view->textLength());
  QTest::keyClicks(view, "three");
  const QString target = dir.filePath("copy.txt");
  QString suggested;
  CREDoc::SetSaveAsPathChooser([&](const QString& s) {
    suggested = s;
    return target;
  });
  ASSERT_TRUE(doc->OnCmdMsg(tv::cmd::kFileSaveAs));
  EXPECT_EQ(suggested, path);
  EXPECT_EQ(ReadAll(target), QByteArray("one\r\ntwo \r\nthree"));
  EXPECT_FALSE(doc->IsModified()) << "the edits are safe in the copy";
  QTest::keyClicks(view, "!");

  // The report itself is refused; a cancelled dialog writes nothing.
  CREDoc::SetSaveAsPathChooser([&](const QString&) { return path; });
  doc->OnCmdMsg(tv::cmd::kFileSaveAs);
  EXPECT_EQ(ReadAll(path), QByteArray("one\r\ntwo \r\n"));
  EXPECT_EQ(messages.size(), 1u);
  CREDoc::SetSaveAsPathChooser([&](const QString&) { return QString(); });
  doc->OnCmdMsg(tv::cmd::kFileSaveAs);
  CREDoc::SetSaveAsPathChooser({});
  EXPECT_EQ(messages.size(), 1u);

  CREDoc* lf = Open(WriteFile("b.txt", "unix\nlines\n"));
  ASSERT_TRUE(lf->SaveTextAs(dir.filePath("b-copy.txt")));
  EXPECT_EQ(ReadAll(dir.filePath("b-copy.txt")), QByteArray("unix\nlines\n"));
}

TEST_F(ReportDoc, SendAttachesTheReportThroughAnArgumentList) {
  const QString path = WriteFile("my report; rm -rf ~.srp", "a\r\n");
  CREDoc* doc = Open(path);
  QString program;
  QStringList arguments;
  CREDoc::SetMailStarter([&](const QString& p, const QStringList& a) {
    program = p;
    arguments = a;
    return true;
  });
  tv::CmdUI ui;
  ui.id = tv::cmd::kFileSendMail;
  doc->OnUpdateCmdUI(ui);
  const bool available = !CREDoc::MailProgram().isEmpty();
  EXPECT_EQ(ui.enabled, available);
  doc->OnCmdMsg(tv::cmd::kFileSendMail);
  CREDoc::SetMailStarter({});
  if (available) {
    EXPECT_TRUE(program.endsWith(QStringLiteral("xdg-email")));
    ASSERT_GE(arguments.size(), 2);
    EXPECT_EQ(arguments.mid(arguments.size() - 2), (QStringList{"--attach", QFileInfo(path).absoluteFilePath()}));
  }
}

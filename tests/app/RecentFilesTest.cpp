// The recent-file list: six entries, most recent first, kept in the profile,
// names shortened for the menu.
#include "AppFixture.h"

#include "docview/RecentFileList.h"
#include "richedit/view/TextView.h"

#include <QAction>

using namespace tvtest;

TEST(RecentFileList, AbbreviatesLongPathsForTheMenu) {
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"/reports/short.srp", "/reports/short.srp"},
      {"/home/estimator/projects/2026/plant/scan.srp", "/.../2026/plant/scan.srp"},
      {"/home/estimator/projects/2026/a-very-long-report-name.srp", "a-very-long-report-name.srp"},
      {"/x/a-file-name-of-exactly-thirty-one.srp", "a-file-name-of-exactly-thir..."},
      // Stored entries may hold anything; the menu gets 30 characters at most.
      {"no-folder-but-a-name-far-too-long-for-any-menu.srp", "no-folder-but-a-name-far-to..."},
      {"/home/estimator/projects/2026/plant/area-12/scan.srp", "/.../plant/area-12/scan.srp"},
      {"/123456789/123456789/12345.srp", "/123456789/123456789/12345.srp"},  // 30: fits
  };
  for (const auto& c : cases)
    EXPECT_EQ(tv::RecentFileList::AbbreviatePath(c.path, 30), c.shown) << c.path;
}

TEST_F(AppTest, RecentFilesKeepSixMostRecentFirstInTheProfile) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  QStringList paths;
  for (int i = 1; i <= 7; ++i) paths << MakeFile(QStringLiteral("r%1.srp").arg(i));
  for (const QString& p : paths) a.OpenDocumentFile(p);
  a.OpenDocumentFile(paths[2]);  // already open: brought to the front, the list unchanged
  const auto& mru = a.GetDocManager()->GetRecentFileList();
  ASSERT_EQ(mru.GetEntries().size(), 6);
  EXPECT_EQ(mru.GetEntries().first(), paths[6]);
  EXPECT_EQ(mru.GetEntries().last(), paths[1]);
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(QString::fromStdString(tv::GetProfileString("Recent File List", ("File" + std::to_string(i)).c_str(), "")),
              paths[7 - i]);
  // The menu shows them numbered.
  Frame()->UpdateCommandUI();
  QAction* first = Frame()->ActionFor(tv::cmd::kFileMruFirst);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->text().startsWith("&1 "));
  EXPECT_TRUE(first->isEnabled());
}

TEST_F(AppTest, RecentFilesAreReadAtStartAndAFileGoneLeavesTheList) {
  const QString kept = MakeFile("kept.srp");
  tv::WriteProfileString("Recent File List", "File1", files.filePath("gone.srp").toUtf8().constData());
  tv::WriteProfileString("Recent File List", "File2", kept.toUtf8().constData());
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  auto& mru = a.GetDocManager()->GetRecentFileList();
  ASSERT_EQ(mru.GetEntries().size(), 2);
  EXPECT_FALSE(a.RunCommand(tv::cmd::kFileMruFirst + 2));  // no third entry: greyed
  a.RunCommand(tv::cmd::kFileMruFirst);                    // the missing file
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(mru.GetEntries(), QStringList{kept});
  a.RunCommand(tv::cmd::kFileMruFirst);
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_EQ(Docs()[0]->GetPathName(), kept);
}

// A report reopened from the list returns to its top line and caret, kept
// beside its entry in the store, unless the file changed since.
TEST_F(AppTest, ReopeningAReportReturnsWhereItWasLeftUnlessTheFileChanged) {
  tv::CTheApp::SetTemplateClasses(tv::CTheApp::DefaultTemplateClasses());
  QByteArray text;
  for (int i = 1; i <= 400; ++i) text += "line " + QByteArray::number(i) + "\n";
  const QString path = MakeFile(QStringLiteral("long.srp"), text);
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  auto viewOf = [](tv::Document* d) { return dynamic_cast<tv::TextView*>(d->GetFirstView()->GetWidget()); };
  auto closeAll = [this] {
    for (auto* d : Docs()) d->OnCloseDocument();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };

  tv::TextView* v = viewOf(a.OpenDocumentFile(path));
  ASSERT_NE(v, nullptr);
  v->setSelection(v->lineIndex(250), v->lineIndex(250));
  v->setFirstVisibleLine(230);
  closeAll();
  const tv::RecentPlace kept = a.GetDocManager()->GetRecentFileList().GetPlace(path);
  EXPECT_EQ(kept.top, text.indexOf("line 231\n"));
  EXPECT_EQ(kept.caret, text.indexOf("line 251\n"));
  // Kept in the store beside the entry: a new run reads it back.
  EXPECT_EQ(QString::fromStdString(tv::GetProfileString("Recent File List Positions", "File1", "")).section(',', 4),
            path);

  v = viewOf(a.OpenDocumentFile(path));
  EXPECT_EQ(v->caretPosition(), kept.caret);
  EXPECT_EQ(v->firstVisibleLine(), 230);
  closeAll();

  // Rewritten (size and time differ): the report opens at its top.
  MakeFile(QStringLiteral("long.srp"), text + "one more\n");
  v = viewOf(a.OpenDocumentFile(path));
  EXPECT_EQ(v->caretPosition(), 0);
  EXPECT_EQ(v->firstVisibleLine(), 0);
  closeAll();
}

TEST(RecentFileList, PlacesFollowTheirEntriesAndStayBoundedToTheList) {
  QMap<QString, QString> store;
  tv::RecentFileList mru(2);
  mru.SetStorage([&](const QString& s, const QString& e) { return store.value(s + '/' + e); },
                 [&](const QString& s, const QString& e, const QString& v) { store[s + '/' + e] = v; });
  mru.Add("/r/a.srp");
  mru.Add("/r/b.srp");
  mru.SetPlace("/r/a.srp", {10, 12, 100, 5});
  mru.SetPlace("/r/elsewhere.srp", {1, 1, 1, 1});  // not in the list: not kept
  mru.Add("/r/a.srp");                            // moves up with its place
  EXPECT_EQ(mru.GetPlace("/r/a.srp"), (tv::RecentPlace{10, 12, 100, 5}));
  EXPECT_EQ(store.value("Recent File List Positions/File1"), "10,12,100,5,/r/a.srp");
  EXPECT_EQ(store.value("Recent File List Positions/File2"), "");
  mru.Add("/r/c.srp");
  mru.Add("/r/d.srp");  // a.srp leaves the list, and its place with it
  EXPECT_FALSE(mru.GetPlace("/r/a.srp").IsValid());
  EXPECT_EQ(store.value("Recent File List Positions/File2"), "");
  // A stored place names its file: a list reordered by another program does not mix them up.
  store["Recent File List Positions/File1"] = "10,12,100,5,/r/c.srp";
  mru.ReadList();
  EXPECT_EQ(mru.GetEntries().first(), "/r/d.srp");
  EXPECT_FALSE(mru.GetPlace("/r/d.srp").IsValid());
  store["Recent File List Positions/File1"] = "x,12,100,5,/r/d.srp";  // damaged: ignored
  mru.ReadList();
  EXPECT_FALSE(mru.GetPlace("/r/d.srp").IsValid());
}

// The recent-file list: six entries, most recent first, kept in the profile,
// names shortened for the menu.
#include "AppFixture.h"

#include "docview/RecentFileList.h"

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

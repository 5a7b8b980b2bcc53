// Find All on the real main window: a project report's matches grouped under
// the sections whose pages hold them, and the scope "all open reports": one
// list by report, a match of another report bringing its window up there.
#include "AppFixture.h"

#include "doc/ReportDocument.h"
#include "docview/ChildFrame.h"
#include "docview/CommandIds.h"
#include "richedit/view/FindReplaceDialog.h"
#include "richedit/view/FindResultsPane.h"
#include "richedit/view/TextView.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

namespace {

using tv::FindResultsModel;

class FindInReports : public tvtest::AppTest {
 protected:
  tv::Document* OpenSample(const char* sample, const QString& name) {
    QFile file(QStringLiteral(TV_SOURCE_DIR "/examples/") + QLatin1String(sample));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QPointer<tv::Document> doc = app->OpenDocumentFile(MakeFile(name, file.readAll()));
    QElapsedTimer waited;
    waited.start();
    auto opening = [&doc] {
      auto* report = qobject_cast<tv::ReportDocument*>(doc.data());
      return report && report->IsOpening();
    };
    while (doc && opening() && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return doc.data();
  }
  // Find All as the Find dialog asks for it, waited for to its end.
  tv::FindResultsPane* FindAll(const QString& what, bool allReports) {
    Frame()->ActionFor(tv::cmd::kEditFind)->trigger();
    auto* find = Frame()->findChild<tv::FindReplaceDialog*>();
    EXPECT_NE(find, nullptr);
    if (!find) return nullptr;
    find->setFindText(what);
    find->setAllReports(allReports);
    find->findAll();
    auto* pane = Frame()->findChild<tv::FindResultsPane*>();
    EXPECT_NE(pane, nullptr);
    QElapsedTimer waited;
    waited.start();
    while (pane && pane->isRunning() && waited.elapsed() < 30000) QTest::qWait(5);
    return pane;
  }
  // Each row: a heading's text, or a match as its position.
  static QStringList Rows(const tv::FindResultsPane& pane) {
    QStringList rows;
    for (int r = 0; r < pane.model()->rowCount(); ++r) {
      const QModelIndex i = pane.model()->index(r, FindResultsModel::kText);
      if (i.data(FindResultsModel::kKindRole).toInt() == FindResultsModel::kMatchRow)
        rows << QString::number(i.data(FindResultsModel::kPositionRole).toLongLong());
      else
        rows << i.data().toString();
    }
    return rows;
  }
};

TEST_F(FindInReports, AProjectReportsMatchesAreGroupedUnderTheSectionWhosePagesHoldThem) {
  tv::CTheApp::SetTemplateClasses(tv::CTheApp::DefaultTemplateClasses());
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  a.SetSplitSize(100);
  ASSERT_NE(OpenSample("sample.prp", QStringLiteral("plant.prp")), nullptr);

  // A page's heading line lies before its section's first byte (and past the
  // end of the section before): it is listed with the section of its page,
  // never under an empty one.
  tv::FindResultsPane* pane = FindAll(QStringLiteral("MASTER SUMMARY"), false);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Rows(*pane), (QStringList{"▾ Contents  (1)", "160", "▾ Master summary  (4)", "483", "550", "1611", "1680"}));
  // The report's heading line "PIPING GROUP ... PAGE 11" starts the group's
  // equipment list; a section named in three groups says which.
  pane = FindAll(QStringLiteral("PIPING GROUP"), false);
  EXPECT_EQ(Rows(*pane), (QStringList{"▾ Contents  (1)", "267", "▾ PIPING GROUP - Equipment List  (3)", "20875",
                                      "25657", "30514", "▾ PIPING GROUP - Report group cost summary  (1)", "31470"}));
}

TEST_F(FindInReports, AllOpenReportsAreListedByReportAndAMatchBringsItsWindowUpAtItsLine) {
  tv::CTheApp::SetTemplateClasses(tv::CTheApp::DefaultTemplateClasses());
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  a.SetSplitSize(100);
  tv::Document* plant = OpenSample("sample.prp", QStringLiteral("plant.prp"));
  tv::Document* scan = OpenSample("sample.srp", QStringLiteral("scan.srp"));
  ASSERT_TRUE(plant && scan);
  // The first report's window is the active one: the list still covers both.
  auto* plantWindow = dynamic_cast<QMdiSubWindow*>(plant->GetFrames().at(0));
  auto* scanWindow = dynamic_cast<QMdiSubWindow*>(scan->GetFrames().at(0));
  ASSERT_TRUE(plantWindow && scanWindow);
  plantWindow->mdiArea()->setActiveSubWindow(plantWindow);

  tv::FindResultsPane* pane = FindAll(QStringLiteral("EX0110"), true);
  ASSERT_NE(pane, nullptr);
  const QByteArray scanText = static_cast<tv::ReportDocument*>(scan)->ReportView()->textRange(0, -1);
  const qint64 hit = scanText.indexOf("EX0110");
  ASSERT_GE(hit, 0);
  // None in plant.prp: no heading for it.
  EXPECT_EQ(Rows(*pane), (QStringList{"▾ scan.srp  (1)", QString::number(hit)}));
  EXPECT_TRUE(pane->summary().endsWith(" in 2 reports")) << pane->summary().toStdString();

  pane = FindAll(QStringLiteral("PAGE"), true);
  const QStringList both = Rows(*pane);
  const int scanRow = static_cast<int>(both.indexOf(QRegularExpression(QStringLiteral("^▾ scan\\.srp  \\(\\d+\\)$"))));
  ASSERT_GT(scanRow, 0) << both.join('|').toStdString();
  EXPECT_TRUE(both[0].startsWith(QStringLiteral("▾ plant.prp  ("))) << both[0].toStdString();
  EXPECT_TRUE(both[1].startsWith(QStringLiteral("▾     "))) << "a section of plant.prp: " << both[1].toStdString();
  // The scan report's first match: its window comes up with the match selected.
  const int firstScanMatch = scanRow + 1;
  const qint64 at = pane->model()->index(firstScanMatch, 0).data(FindResultsModel::kPositionRole).toLongLong();
  EXPECT_EQ(at, scanText.indexOf("PAGE"));
  pane->goToRow(firstScanMatch);
  EXPECT_EQ(Frame()->ActiveChild(), scanWindow);
  tv::TextView* scanView = static_cast<tv::ReportDocument*>(scan)->ReportView();
  EXPECT_EQ(scanView->selection(), (tv::CharRange{at, at + 4}));
  EXPECT_EQ(scanView->lineFromChar(scanView->caretPosition()), scanView->lineFromChar(at));
  // And back to the project report's first match.
  pane->goToRow(2);
  EXPECT_EQ(Frame()->ActiveChild(), plantWindow);
}

}  // namespace

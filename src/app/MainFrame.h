// CMainFrame: the top-level window. A QMainWindow around the document area
// with the menus (menu 33 while no document is open, the active document's
// template menu otherwise), the accelerators, toolbar 33, the seven status
// panes, the clock and hand-off timer 1966, the saved window placement
// ("Settings"/"WindowPos") and opening of files dropped on the window.
#pragma once

#include "docview/CommandTarget.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

namespace tv {

class CommandRouter;
class FindReplaceDialog;
class FindResultsPane;
struct FindOptions;
class RecentFileList;
class TextView;

// The ten numbers of the saved placement, as the window-placement record has them.
struct WindowPlacement {
  unsigned flags = 0;
  unsigned showCmd = 1;
  int minX = -1, minY = -1;
  int maxX = -1, maxY = -1;
  int left = 0, top = 0, right = 0, bottom = 0;
};

// "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d"
QString FormatWindowPos(const WindowPlacement& wp);
// True when text yields exactly ten numbers in that format (as sscanf counts them).
bool ParseWindowPos(const QString& text, WindowPlacement* wp);
// The clock pane's text: " h:mm AM " / " h:mm PM ".
QString FormatClock(const QTime& time);

class CMainFrame : public QMainWindow, public CommandTarget {
  Q_OBJECT
 public:
  static constexpr int kTimerId = 1966;
  static constexpr int kTimerPeriodMs = 3000;

  explicit CMainFrame(const CommandRouter& router, RecentFileList& mru);
  ~CMainFrame() override;

  // Creates toolbar, status bar and timer (OnCreate); false when one fails.
  bool LoadFrame();
  // Shows the frame at start-up: the saved placement when there is a valid
  // one (maximized when open maximized is on, else its normal rectangle),
  // otherwise with showCmd.
  void ShowMainWindow(int showCmd);
  // Writes the placement and stops the timer (the first steps of closing).
  void SavePlacement();

  QMdiArea* MdiArea() const { return m_pArea; }
  QMdiSubWindow* ActiveChild() const;

  // The timer callback: the clock now, then the hand-off check (set by the
  // shell module through onHandOff).
  void PollHandOff();
  std::function<void()> onHandOff;
  // Where the clock takes the local time from (tests set a fixed time).
  std::function<QDateTime()> clockSource;
  bool IsTimerActive() const;

  // Insert/overwrite state shown in pane 59140 (command 59144 toggles it).
  bool IsInsert() const { return m_bInsert != 0; }
  void ToggleInsert() { m_bInsert = m_bInsert ? 0 : 1; UpdateCommandUI(); }

  void SetPaneText(int paneId, const QString& text);
  QString PaneText(int paneId) const;
  void SetMessageText(const QString& text);
  QString MessageText() const;

  // Rebuilds the menu bar when the active document's menu differs, updates the
  // window title and the states of menus, toolbar and panes.
  void UpdateCommandUI();
  // The menu resource id in use (33, or the active template's).
  int CurrentMenuId() const { return m_nMenuId; }
  // The action of a command in the current menu or toolbar (null when none).
  QAction* ActionFor(int id) const;

  // The text view of the active document window (null when none).
  TextView* ActiveTextView() const;
  // Find All: lists every match of `options` in `view` in the docked results
  // pane (made on first use), naming sections for project reports.
  void ShowFindResults(TextView* view, const FindOptions& options);
  // Find All over every open report, one after another, in one list by report.
  void ShowFindResultsInAllReports(const FindOptions& options);
  // The Find Results pane, made and shown.
  FindResultsPane* ResultsPane();

  // Window menu.
  void Cascade();
  void TileHorizontal();
  void TileVertical();
  void ArrangeIcons();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenu(int menuId);
  void BuildToolBar();
  void BuildStatusBar();
  QAction* Action(int id);
  void UpdateMenuStates(QMenu* menu);
  void UpdateRecentFiles(QMenu* fileMenu);
  void UpdateTitle();
  void UpdateLockPanes();

  const CommandRouter& m_router;
  RecentFileList& m_mru;
  QMdiArea* m_pArea = nullptr;
  QToolBar* m_pToolBar = nullptr;
  QTimer* m_pTimer = nullptr;
  QTimer* m_pIdleTimer = nullptr;
  QLabel* m_pMessage = nullptr;
  QHash<int, QLabel*> m_panes;
  QHash<int, QAction*> m_actions;  // one action per command id, shared by menu and toolbar
  QList<QAction*> m_mruActions;
  QPointer<FindReplaceDialog> m_pFind;
  QPointer<FindReplaceDialog> m_pReplace;
  QDockWidget* m_pResultsDock = nullptr;
  FindResultsPane* m_pResults = nullptr;
  struct {
    bool caps = false, num = false, scroll = false;
  } m_locks;
  int m_nMenuId = 0;
  int m_bInsert = 1;
  bool m_bStatesStale = false;  // input was handled since the states were last updated
};

}  // namespace tv

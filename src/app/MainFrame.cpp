/*
 * Builds and drives the application's main MDI window: its menus, toolbar, status-bar panes and
 * window arrangement. Each command is a QAction made once by Action from the kCommands table, with
 * keys from KeysFor; triggering it runs the command through the application or the CommandRouter.
 * UpdateCommandUI asks the router for each action's and pane's enabled, checked and text state,
 * and swaps the menu bar for the active document template's menu. That update runs from a 250 ms
 * idle timer, on sub-window activation, and when the event loop is about to wait after input that
 * eventFilter marked. A second timer refreshes the clock pane, and the window placement is saved
 * to the profile on close.
 */
#include "app/MainFrame.h"

#include "app/KeyLocks.h"
#include "app/ProgressPane.h"
#include "app/TheApp.h"
#include "app/ToolIcons.h"
#include "core/Profile.h"
#include "docview/ChildFrame.h"
#include "docview/CommandIds.h"
#include "docview/CommandRouter.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/Document.h"
#include "docview/FilePath.h"
#include "docview/MessageBox.h"
#include "progress/ProgressTask.h"
#include "docview/RecentFileList.h"
#include "docview/View.h"
#include "doc/ReportDocument.h"
#include "view/ReportPlaces.h"
#include "richedit/view/FindReplaceDialog.h"
#include "richedit/view/FindResultsPane.h"
#include "richedit/view/TextView.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <cstdio>

namespace tv {

namespace {

// Menu text, status-bar prompt and tool tip ("prompt\ntip"), accelerators.
struct CommandText {
  int id;
  // Null for commands that have keys but no menu item, such as Ctrl+H, the pane switches and F1.
  const char* text;
  // Action splits this at '\n' into the status tip and the tool tip; with no '\n', the tool tip is
  // the menu text without '&'.
  const char* prompt;
  const char* keys;  // QKeySequence strings separated by '|'
};

// Searched by id with a linear scan. Save As owns Ctrl+S as well as Ctrl+Shift+S here.
const CommandText kCommands[] = {
    {cmd::kFileNew, "&New", "Create a new document\nNew", "Ctrl+N"},
    {cmd::kFileOpen, "&Open...", "Open an existing document\nOpen", "Ctrl+O"},
    {cmd::kFileCompare, "Co&mpare With...", "Show two runs of a report side by side with what changed\nCompare", nullptr},
    {cmd::kFileClose, "&Close", "Close the active document\nClose", "Ctrl+W|Ctrl+F4"},
    {cmd::kFileSaveAs, "Save &As...", "Save the text of the active document in a file of your choice\nSave As", "Ctrl+Shift+S|Ctrl+S"},
    {cmd::kFileProperties, "Properti&es", "Show the name, time, size and attributes of the active document's file\nProperties", nullptr},
    {cmd::kFilePrint, "&Print...", "Print the active document\nPrint", "Ctrl+P"},
    {cmd::kFilePrintPreview, "Print Pre&view", "Display full pages\nPrint Preview", nullptr},
    {cmd::kFilePageSetup, "Page Se&tup...", "Change the printing options\nPage Setup", nullptr},
    {cmd::kFileSendMail, "Sen&d...", "Send the active document through electronic mail\nSend", nullptr},
    {cmd::kAppExit, "E&xit", "Quit the application\nExit", "Ctrl+Q"},
    {cmd::kEditUndo, "&Undo", "Undo the last action\nUndo", "Ctrl+Z|Alt+Backspace"},
    {cmd::kEditCut, "Cu&t", "Cut the selection and put it on the Clipboard\nCut", "Ctrl+X|Shift+Del"},
    {cmd::kEditCopy, "&Copy", "Copy the selection and put it on the Clipboard\nCopy", "Ctrl+C|Ctrl+Ins"},
    {cmd::kEditCopyTable, "Copy as &Table", "Copy the selected lines or box as table cells (spreadsheets paste them as cells)\nCopy as Table", "Ctrl+Shift+C"},
    {cmd::kEditCopyTablePreview, "Copy as Ta&ble...", "Show how the selection is cut into columns, move the gutters, then copy\nCopy as Table", nullptr},
    {cmd::kEditSkipPageHeaders, "Skip Page &Headers", "Leave form feeds and the repeated page headings out of copies\nSkip Page Headers", nullptr},
    {cmd::kEditPaste, "&Paste", "Insert Clipboard contents\nPaste", "Ctrl+V|Shift+Ins"},
    {cmd::kEditClear, "&Delete", "Erase the selection\nDelete", nullptr},
    {cmd::kEditFind, "&Find...", "Find the specified text\nFind", "Ctrl+F"},
    {cmd::kEditRepeat, "Find &Next", "Find the next occurrence of the text\nFind Next", "F3"},
    {cmd::kEditFindPrev, "Find Pre&vious", "Find the previous occurrence of the text\nFind Previous", "Shift+F3"},
    {cmd::kEditReplace, "R&eplace...", "Replace specific text with different text\nReplace", "Ctrl+R"},
    {cmd::kEditSelectAll, "Select &All", "Select the entire document\nSelect All", "Ctrl+A"},
    {cmd::kEditGoTo, "&Go To...", "Go to a page, a line or a section of the report\nGo To", "Ctrl+G"},
    {cmd::kEditCtrlH, nullptr, nullptr, "Ctrl+H"},
    {cmd::kWordWrap, "&Word Wrap", "Wrap lines at the window edge\nWord Wrap", nullptr},
    {cmd::kViewToolbar, "&Toolbar", "Show or hide the toolbar\nToggle Toolbar", nullptr},
    {cmd::kViewStatusBar, "&Status Bar", "Show or hide the status bar\nToggle Status Bar", nullptr},
    {cmd::kViewContents, "&Contents", "Show or hide the contents of the project report\nContents", nullptr},
    {cmd::kSetFont, "Set &Font...", "Choose the screen font\nSet Font", nullptr},
    {cmd::kCharBold, "&Bold", "Make the selection bold (toggle)\nBold", "Ctrl+B"},
    {cmd::kCharItalic, "&Italic", "Make the selection italic (toggle)\nItalic", "Ctrl+I"},
    {cmd::kCharUnderline, "&Underline", "Underline the selection (toggle)\nUnderline", "Ctrl+U"},
    {cmd::kViewEncodingUtf8, "&UTF-8", "Read the text's bytes as UTF-8\nUTF-8", nullptr},
    {cmd::kViewEncoding1252, "&Windows-1252", "Read the text's bytes as Windows-1252\nWindows-1252", nullptr},
    {cmd::kPreferences, "&Preferences...", "Displays the Report Editor Preferences dialog\nPreferences", nullptr},
    {cmd::kWindowSplit, "&Split", "Split the active window into panes\nSplit", nullptr},
    {cmd::kWindowCascade, "&Cascade", "Arrange windows so they overlap\nCascade Windows", nullptr},
    {cmd::kWindowTileHorz, "Tile &Horizontal", "Arrange windows one above the other\nTile Horizontal", nullptr},
    {cmd::kWindowTileVert, "Tile &Vertical", "Arrange windows side by side\nTile Vertical", nullptr},
    {cmd::kWindowArrange, "&Arrange Icons", "Arrange icons at the bottom of the window\nArrange Icons", nullptr},
    {cmd::kWindowNext, "Ne&xt Window", "Activate the next document window\nNext Window", "Ctrl+F6|Ctrl+Tab"},
    {cmd::kWindowPrev, "P&revious Window", "Activate the previous document window\nPrevious Window",
     "Ctrl+Shift+F6|Ctrl+Shift+Tab"},
    {cmd::kNextPane, nullptr, "Switch to the next window pane\nNext Pane", "F6"},
    {cmd::kPrevPane, nullptr, "Switch back to the previous window pane\nPrevious Pane", "Shift+F6"},
    {cmd::kHelpIndex, "Help &Topics", "List Help topics\nHelp Topics", nullptr},
    {cmd::kHelp, nullptr, "Display help for the current task\nHelp", "F1"},
    {cmd::kHelpOverview, "&Overview", "Show an overview of the program\nOverview", nullptr},
    {cmd::kHelpSupport, "Technical &Support", "Show how to reach technical support\nTechnical Support", nullptr},
    {cmd::kAppAbout, "&About TVEdit32...", "Display program information, version number and copyright\nAbout", nullptr},
};

// The desktop's own keys for a command, added to the keys above (those the
// users of the suite know whatever their desktop), where no other command
// already has them (some desktops give Find Next Ctrl+G, which is Go To here).
const std::pair<int, QKeySequence::StandardKey> kStandardKeys[] = {
    {cmd::kFileClose, QKeySequence::Close},         {cmd::kFileSaveAs, QKeySequence::SaveAs},
    {cmd::kFileSaveAs, QKeySequence::Save},          {cmd::kAppExit, QKeySequence::Quit},
    {cmd::kEditRepeat, QKeySequence::FindNext},      {cmd::kEditFindPrev, QKeySequence::FindPrevious},
    {cmd::kWindowNext, QKeySequence::NextChild},     {cmd::kWindowPrev, QKeySequence::PreviousChild},
    {cmd::kCharBold, QKeySequence::Bold},            {cmd::kCharItalic, QKeySequence::Italic},
    {cmd::kCharUnderline, QKeySequence::Underline},
};

// Splits the '|' list and parses each part as portable text, so "Ctrl+W|Ctrl+F4" gives two
// sequences; a null list gives none.
QList<QKeySequence> FixedKeys(const char* keys) {
  QList<QKeySequence> out;
  if (keys)
    for (const QString& k : QString::fromLatin1(keys).split(QLatin1Char('|')))
      out << QKeySequence(k, QKeySequence::PortableText);
  return out;
}

// Declared ahead of KeysFor, which uses it above its definition.
const CommandText* FindCommand(int id);

// The keys of a command: its own, then the desktop's not taken by another command.
QList<QKeySequence> KeysFor(int id) {
  const CommandText* text = FindCommand(id);
  QList<QKeySequence> keys = FixedKeys(text ? text->keys : nullptr);
  // A command can appear more than once in kStandardKeys; Save As has both SaveAs and Save. Each
  // pair's bindings are appended in table order.
  for (const auto& [command, standard] : kStandardKeys) {
    if (command != id) continue;
    for (const QKeySequence& k : QKeySequence::keyBindings(standard)) {
      // A desktop key is dropped if the list already has it or another command lists it among its
      // fixed keys. For example, Ctrl+G in FindNext stays with Go To. Other commands' desktop keys
      // do not count as taken.
      bool taken = keys.contains(k);
      for (const CommandText& other : kCommands)
        if (other.id != id && FixedKeys(other.keys).contains(k)) taken = true;
      if (!taken) keys << k;
    }
  }
  return keys;
}

const CommandText* FindCommand(int id) {
  for (const CommandText& c : kCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// Negative markers mixed with command ids in item lists. BuildMenu and BuildToolBar expand them
// into a separator, the recent-file entries, the Format and Encoding submenus and the open-window
// list.
constexpr int kSep = -1;
constexpr int kMru = -2;
constexpr int kFormatMenu = -3;
constexpr int kWindowList = -4;
constexpr int kEncodingMenu = -5;

struct MenuDef {
  const char* title;
  std::vector<int> items;
};

// kMenuMainFrame gives the short menu used with no document active. Every other id gets the
// document menu, and only kMenuProject adds Split and a separator at the top of Window.
std::vector<MenuDef> MenuFor(int menuId) {
  using namespace cmd;
  const MenuDef help{"&Help", {kHelpIndex, kHelpOverview, kHelpSupport, kSep, kAppAbout}};
  if (menuId == kMenuMainFrame)
    return {{"&File", {kFileNew, kFileOpen, kFileCompare, kSep, kMru, kSep, kAppExit}},
            {"&View", {kViewToolbar, kViewStatusBar}},
            {"&Options", {kPreferences}},
            help};
  std::vector<int> window{kWindowCascade, kWindowTileHorz, kWindowTileVert, kWindowArrange, kSep,
                          kWindowNext, kWindowPrev, kWindowList};
  if (menuId == kMenuProject) window.insert(window.begin(), {kWindowSplit, kSep});
  return {{"&File", {kFileNew, kFileOpen, kFileCompare, kFileClose, kFileSaveAs, kSep, kFileProperties, kSep, kFilePrint,
                     kFilePrintPreview, kFilePageSetup, kSep, kFileSendMail, kSep, kMru, kSep, kAppExit}},
          {"&Edit", {kEditUndo, kSep, kEditCut, kEditCopy, kEditPaste, kEditClear, kSep, kEditCopyTable,
                     kEditCopyTablePreview, kEditSkipPageHeaders, kSep, kEditFind, kEditRepeat,
                     kEditFindPrev, kEditReplace, kEditGoTo, kSep, kEditSelectAll, kSep, kWordWrap}},
          {"&View", {kViewToolbar, kViewStatusBar, kSep, kViewContents, kSep, kFormatMenu, kEncodingMenu}},
          {"&Options", {kPreferences}},
          {"&Window", window},
          help};
}

// The toolbar buttons in order. kSep is the only marker allowed here, because BuildToolBar hands
// every other value to Action.
const int kToolBar[] = {cmd::kFileNew, cmd::kFileOpen, kSep, cmd::kFileProperties, kSep, cmd::kFileSendMail, kSep,
                        cmd::kFilePrint, cmd::kFilePrintPreview, cmd::kFilePageSetup, kSep, cmd::kEditCut,
                        cmd::kEditCopy, cmd::kEditPaste, kSep, cmd::kCharBold, cmd::kCharItalic,
                        cmd::kCharUnderline, kSep, cmd::kSetFont, kSep, cmd::kEditFind, kSep, cmd::kPreferences,
                        kSep, cmd::kViewContents, cmd::kWindowCascade, cmd::kWindowTileHorz,
                        cmd::kWindowTileVert, kSep, cmd::kAppAbout, kSep, cmd::kHelpIndex};

// The panes after the message line, with the text that sizes them.
struct PaneDef {
  int id;
  const char* sizeText;
};
// The permanent panes from left to right. Each sizeText is measured in the label's font to set its
// minimum width, so "Page 00000 of 00000" leaves room for five-digit numbers. A lit CAP, NUM or
// SCRL pane also shows its sizeText.
const PaneDef kPanes[] = {
    {cmd::kPaneOvr, "OVR"},
    {cmd::kPaneCap, "CAP"},
    {cmd::kPaneNum, "NUM"},
    {cmd::kPaneScrl, "SCRL"},
    {cmd::kPanePage, "Page 00000 of 00000"},
    {cmd::kPaneLine, "                                "},
    {cmd::kPaneColumn, "Col 00000  Windows-1252"},
    {cmd::kPaneClock, " "},
};

// Shown whenever SetMessageText gets an empty string.
const char kIdlePrompt[] = "For Help, press F1";

// Drops mnemonic markers, so "Save &As..." becomes "Save As...".
QString StripMnemonic(QString s) { return s.remove(QLatin1Char('&')); }

}  // namespace

// Ten comma-separated numbers, in the order ParseWindowPos reads them back: flags, show command,
// the minimised and maximised positions, then the normal rectangle's edges.
QString FormatWindowPos(const WindowPlacement& wp) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", wp.flags, wp.showCmd, wp.minX, wp.minY,
                wp.maxX, wp.maxY, wp.left, wp.top, wp.right, wp.bottom);
  return QString::fromLatin1(buf);
}

// Fails unless all ten fields parse, and leaves *wp untouched then; text after the tenth number is
// ignored.
bool ParseWindowPos(const QString& text, WindowPlacement* wp) {
  const QByteArray bytes = text.toLatin1();
  WindowPlacement r;
  const int n = std::sscanf(bytes.constData(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &r.flags, &r.showCmd, &r.minX,
                            &r.minY, &r.maxX, &r.maxY, &r.left, &r.top, &r.right, &r.bottom);
  if (n != 10) return false;
  *wp = r;
  return true;
}

QString FormatClock(const QTime& time) {
  const int hour = time.hour();
  const char* ampm = hour >= 12 ? "PM" : "AM";
  // Twelve-hour clock: hour 0 shows 12 AM, 12 shows 12 PM, and 13:05 gives " 1:05 PM ". The spaces
  // at both ends pad the text inside the pane.
  const int shown = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
  char buf[32];
  // " %d:%02.2d %s ": the precision already gives the minute two digits.
  std::snprintf(buf, sizeof buf, " %d:%.2d %s ", shown, time.minute(), ampm);
  return QString::fromLatin1(buf);
}

CMainFrame::CMainFrame(const CommandRouter& router, RecentFileList& mru) : m_router(router), m_mru(mru) {
  setObjectName(QStringLiteral("TVEdit32Class"));
  setWindowTitle(QString::fromLatin1(kAppCaption));
  m_pArea = new QMdiArea(this);
  m_pArea->setObjectName(QStringLiteral("MDIClient"));
  m_pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Closing or minimising the active window goes back to the one used before it.
  m_pArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  setCentralWidget(m_pArea);
  // Switching windows can change the menu, the title and which commands are enabled, so the update
  // runs at once.
  connect(m_pArea, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandUI(); });

  // The frame's own commands and pane updates.
  OnCommand(cmd::kToggleInsert, [this] { ToggleInsert(); });
  // With no document window the pane is disabled, and UpdateCommandUI then empties it. Otherwise
  // it shows INS or OVR according to m_bInsert.
  OnUpdate(cmd::kPaneOvr, [this](CmdUI& ui) {
    if (!ActiveChild()) return ui.Enable(false);
    ui.Enable();
    ui.SetText(m_bInsert ? QStringLiteral("INS") : QStringLiteral("OVR"));
  });
  // Here these panes get a single space and stay enabled, so UpdateCommandUI does not clear them.
  for (int pane : {cmd::kPaneLine, cmd::kPanePage, cmd::kPaneColumn})
    OnUpdate(pane, [](CmdUI& ui) {
      ui.Enable();
      ui.SetText(QStringLiteral(" "));
    });
  // UpdateCommandUI skips the clock pane and PollHandOff fills it; this handler only keeps it
  // enabled.
  OnUpdate(cmd::kPaneClock, [](CmdUI& ui) { ui.Enable(); });
  // The lock states are read once per update round (UpdateCommandUI).
  OnUpdate(cmd::kPaneCap, [this](CmdUI& ui) { ui.Enable(m_locks.caps); });
  OnUpdate(cmd::kPaneNum, [this](CmdUI& ui) { ui.Enable(m_locks.num); });
  OnUpdate(cmd::kPaneScrl, [this](CmdUI& ui) { ui.Enable(m_locks.scroll); });
  OnCommand(cmd::kViewToolbar, [this] { m_pToolBar->setVisible(!m_pToolBar->isVisible()); });
  OnUpdate(cmd::kViewToolbar, [this](CmdUI& ui) {
    ui.Enable();
    // isVisibleTo reports the toolbar's own visibility setting, even while the frame itself is
    // hidden.
    ui.SetCheck(m_pToolBar && m_pToolBar->isVisibleTo(this));
  });
  OnCommand(cmd::kViewStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
  OnUpdate(cmd::kViewStatusBar, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(statusBar()->isVisibleTo(this));
  });
  OnCommand(cmd::kWindowCascade, [this] { Cascade(); });
  OnCommand(cmd::kWindowTileHorz, [this] { TileHorizontal(); });
  OnCommand(cmd::kWindowTileVert, [this] { TileVertical(); });
  OnCommand(cmd::kWindowArrange, [this] { ArrangeIcons(); });
  // Find and Replace: one modeless dialog each, following the active view.
  auto findCommand = [this](FindReplaceDialog::Mode mode) {
    // The reference binds to the member, so a dialog made here is kept in m_pFind or m_pReplace.
    // QPointer becomes null when the dialog is destroyed, and the next call then makes a new one.
    QPointer<FindReplaceDialog>& dlg = mode == FindReplaceDialog::Mode::Find ? m_pFind : m_pReplace;
    if (!dlg) {
      dlg = new FindReplaceDialog(mode, this);
      // The dialog asks for the active view each time it needs one, so it follows window switches.
      dlg->setViewProvider([this] { return ActiveTextView(); });
      connect(dlg, &FindReplaceDialog::findAllRequested, this, &CMainFrame::ShowFindResults);
      connect(dlg, &FindReplaceDialog::findAllReportsRequested, this, &CMainFrame::ShowFindResultsInAllReports);
    }
    // A short selection on one line seeds the text to find; a long one is not
    // even read (a select-all of a huge report would be copied whole).
    if (TextView* v = ActiveTextView()) {
      const CharRange sel = v->selection();
      // An empty selection, or one longer than 256 characters, leaves the dialog's current find
      // text as it is.
      if (sel.max > sel.min && sel.max - sel.min <= 256) {
        const QString selected = v->selectedText();
        if (!selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r')))
          dlg->setFindText(selected);
      }
    }
    // Brings an existing dialog, hidden or covered, back to the front with focus.
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
  };
  OnCommand(cmd::kEditFind, [findCommand] { findCommand(FindReplaceDialog::Mode::Find); });
  OnCommand(cmd::kEditReplace, [findCommand] { findCommand(FindReplaceDialog::Mode::Replace); });
  // Repeats the view's last find; with no text view the command does nothing, and its update
  // handler disables it then.
  OnCommand(cmd::kEditRepeat, [this] {
    if (TextView* v = ActiveTextView()) v->repeatLastFind();
  });
  OnCommand(cmd::kEditFindPrev, [this] {
    // Reuses the last find options with the direction reversed. An empty search text, no text view
    // or no match beeps.
    FindOptions back = lastFind();
    back.down = !back.down;
    TextView* v = ActiveTextView();
    if (v && !back.what.isEmpty() && v->findNext(back)) return;
    QApplication::beep();
  });
  // These follow the activation history order set above.
  OnCommand(cmd::kWindowNext, [this] { m_pArea->activateNextSubWindow(); });
  OnCommand(cmd::kWindowPrev, [this] { m_pArea->activatePreviousSubWindow(); });
  // Enabled only while the active window has a text view.
  for (int id : {cmd::kEditFind, cmd::kEditReplace, cmd::kEditRepeat, cmd::kEditFindPrev})
    OnUpdate(id, [this](CmdUI& ui) { ui.Enable(ActiveTextView() != nullptr); });
  // Enabled while any document window is active.
  for (int id : {cmd::kWindowCascade, cmd::kWindowTileHorz, cmd::kWindowTileVert, cmd::kWindowArrange,
                 cmd::kWindowNext, cmd::kWindowPrev})
    OnUpdate(id, [this](CmdUI& ui) { ui.Enable(ActiveChild() != nullptr); });
}

CMainFrame::~CMainFrame() {
  // LoadFrame installs this filter on the whole application, so it must be removed before the
  // frame goes.
  qApp->removeEventFilter(this);
  // Find and Replace ask this frame for the active view whenever a view goes;
  // the views go with the area below, when this frame is only a QWidget.
  delete m_pFind.data();
  delete m_pReplace.data();
  // The document windows go with the area after this frame's own members:
  // their activation signals must not come back here.
  if (m_pArea) disconnect(m_pArea, nullptr, this, nullptr);
  // Stopped so that no timeout reaches the frame's handlers during the rest of destruction.
  if (m_pTimer) m_pTimer->stop();
  if (m_pIdleTimer) m_pIdleTimer->stop();
}

// Null before the area exists or while no window is active.
QMdiSubWindow* CMainFrame::ActiveChild() const { return m_pArea ? m_pArea->currentSubWindow() : nullptr; }

// Creates each command's QAction once and caches it in m_actions by id. Menus, toolbar and
// accelerators all share that one action and its state.
QAction* CMainFrame::Action(int id) {
  if (QAction* a = m_actions.value(id)) return a;
  auto* a = new QAction(this);
  const CommandText* text = FindCommand(id);
  if (text && text->text) a->setText(QString::fromLatin1(text->text));
  if (text && text->prompt) {
    const QStringList parts = QString::fromLatin1(text->prompt).split(QLatin1Char('\n'));
    // The part before '\n' becomes the status tip and the part after it the tool tip. A prompt
    // without '\n' takes the menu text without '&', so "&Copy" gives the tip "Copy".
    a->setStatusTip(parts.value(0));
    a->setToolTip(parts.value(1, StripMnemonic(a->text())));
  }
  a->setShortcuts(KeysFor(id));
  a->setIcon(CommandIcon(id));
  a->setIconVisibleInMenu(false);
  // The id in data lets UpdateMenuStates ask the router about this action; actions without data
  // are skipped there.
  a->setData(id);
  // Runs through the application object when one exists, else straight through the router given to
  // the constructor.
  connect(a, &QAction::triggered, this, [this, id] {
    if (TheApp())
      TheApp()->RunCommand(id);
    else
      m_router.Run(id);
  });
  addAction(a);  // accelerators work whatever menu is shown
  m_actions.insert(id, a);
  return a;
}

// Null unless the active window is a ChildFrame whose active view's widget is a TextView.
TextView* CMainFrame::ActiveTextView() const {
  auto* frame = dynamic_cast<ChildFrame*>(ActiveChild());
  View* view = frame ? frame->GetActiveView() : nullptr;
  return view ? dynamic_cast<TextView*>(view->GetWidget()) : nullptr;
}

QAction* CMainFrame::ActionFor(int id) const { return m_actions.value(id); }

// Makes the dock and its pane on the first call, and shows and raises the dock on every call.
FindResultsPane* CMainFrame::ResultsPane() {
  if (!m_pResultsDock) {
    m_pResultsDock = new QDockWidget(QStringLiteral("Find Results"), this);
    m_pResultsDock->setObjectName(QStringLiteral("findResultsDock"));
    m_pResults = new FindResultsPane(m_pResultsDock);
    m_pResultsDock->setWidget(m_pResults);
    addDockWidget(Qt::BottomDockWidgetArea, m_pResultsDock);
  }
  m_pResultsDock->show();
  m_pResultsDock->raise();
  return m_pResults;
}

namespace {

// A report window's text as Find All searches it, named by its document and
// grouped by its sections as they stand now (the list may outlive them).
FindTarget TargetOf(ChildFrame* frame, TextView* view) {
  Document* doc = frame ? frame->GetActiveDocument() : nullptr;
  // Given no view, a ReportDocument supplies its report view. For any other document the target is
  // empty, and ShowFindResultsInAllReports skips it.
  if (!view) {
    auto* report = dynamic_cast<ReportDocument*>(doc);
    view = report ? report->ReportView() : nullptr;
  }
  if (!view) return {};
  view->buffer().waitForLoad();  // the sections and the list cover the whole text
  // The title is empty when there is no document.
  return {view, doc ? doc->GetTitle() : QString(), ReportPlaces(doc).ResultGroups(view->buffer())};
}

}  // namespace

void CMainFrame::ShowFindResults(TextView* view, const FindOptions& options) {
  // The target supplies only the groups; the search runs in the view the dialog passed.
  FindTarget target = TargetOf(dynamic_cast<ChildFrame*>(ActiveChild()), view);
  ResultsPane()->start(view, options, std::move(target.groups));
  // Enter goes to the match under the cursor, Esc stops the search.
  activateWindow();
  m_pResults->list()->setFocus();
}

void CMainFrame::ShowFindResultsInAllReports(const FindOptions& options) {
  // Every report window, in the order they were opened, one after another.
  std::vector<FindTarget> targets;
  if (m_pArea)
    for (QMdiSubWindow* sub : m_pArea->subWindowList(QMdiArea::CreationOrder)) {
      FindTarget target = TargetOf(dynamic_cast<ChildFrame*>(sub), nullptr);
      // Windows with no report view to search are left out.
      if (target.view) targets.push_back(std::move(target));
    }
  ResultsPane()->start(std::move(targets), options);
  activateWindow();
  m_pResults->list()->setFocus();
}

bool CMainFrame::LoadFrame() {
  // Every command with an accelerator exists from the start.
  for (const CommandText& c : kCommands)
    if (c.keys) Action(c.id);
  BuildToolBar();
  BuildStatusBar();
  // Runs PollHandOff every kTimerPeriodMs, which updates the clock pane and calls onHandOff.
  m_pTimer = new QTimer(this);
  m_pTimer->setObjectName(QStringLiteral("timer1966"));
  m_pTimer->setInterval(kTimerPeriodMs);
  connect(m_pTimer, &QTimer::timeout, this, [this] { PollHandOff(); });
  m_pTimer->start();
  // The framework's idle-time update of toolbar and panes.
  m_pIdleTimer = new QTimer(this);
  // Toolbar and panes lag at most 250 ms behind changes that input did not cause.
  m_pIdleTimer->setInterval(250);
  connect(m_pIdleTimer, &QTimer::timeout, this, [this] { UpdateCommandUI(); });
  m_pIdleTimer->start();
  // And, as the framework does when its queue runs dry, once the events of a
  // key press, a click or an activation are handled: the toolbar and the
  // accelerators then show what that action left, not the state of 250 ms ago.
  qApp->installEventFilter(this);
  // aboutToBlock fires when the event loop is about to wait for new events. The update runs then
  // only if eventFilter marked the states stale.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (!m_bStatesStale) return;
      m_bStatesStale = false;
      UpdateCommandUI();
    });
  // Runs once now so the clock shows before the first timeout; it needs the status bar built
  // above.
  PollHandOff();
  // The no-document menu comes first; UpdateCommandUI swaps it once a document window is active.
  BuildMenu(cmd::kMenuMainFrame);
  resize(1000, 700);
  UpdateCommandUI();
  // Reports failure only if the toolbar, the timer or the status bar is missing.
  return m_pToolBar && m_pTimer && statusBar();
}

void CMainFrame::BuildToolBar() {
  m_pToolBar = addToolBar(QStringLiteral("Toolbar"));
  m_pToolBar->setObjectName(QStringLiteral("toolbar59392"));
  m_pToolBar->setMovable(false);
  m_pToolBar->setIconSize(QSize(20, 20));
  // Each button is the shared action from Action, so its enabled and checked states follow
  // UpdateCommandUI.
  for (int id : kToolBar) {
    if (id == kSep)
      m_pToolBar->addSeparator();
    else
      m_pToolBar->addAction(Action(id));
  }
}

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("statusbar59393"));
  m_pMessage = new QLabel(QString::fromLatin1(kIdlePrompt), bar);
  // Stretch factor 1 gives the message line all the width the fixed panes leave.
  bar->addWidget(m_pMessage, 1);
  // Long operations show their progress here; Esc in this window cancels them.
  bar->addWidget(new ProgressPane(bar));
  ProgressTask::Board()->SetHomeWindow(this);
  for (const PaneDef& pane : kPanes) {
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("pane%1").arg(pane.id));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // Minimum width is the sample text's advance plus both frame edges plus 6 pixels. For example,
    // "CAP" at 24 pixels in a 1-pixel frame gives 32.
    const int width = label->fontMetrics().horizontalAdvance(QString::fromLatin1(pane.sizeText));
    label->setMinimumWidth(width + 2 * label->frameWidth() + 6);
    // The text panes align left; the others stay centred.
    if (pane.id == cmd::kPaneLine || pane.id == cmd::kPanePage || pane.id == cmd::kPaneColumn)
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    bar->addPermanentWidget(label);
    // Keyed by pane id for SetPaneText, PaneText and UpdateCommandUI.
    m_panes.insert(pane.id, label);
  }
}

// Rebuilds the whole menu bar for a menu id and records the id in m_nMenuId, which UpdateCommandUI
// compares before rebuilding. The command actions themselves come from the m_actions cache and are
// reused.
void CMainFrame::BuildMenu(int menuId) {
  m_nMenuId = menuId;
  QMenuBar* bar = menuBar();
  bar->clear();
  // Refilled below from the recent-file slots of the menu being built.
  m_mruActions.clear();
  for (const MenuDef& def : MenuFor(menuId)) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(def.title));
    for (int item : def.items) {
      if (item == kSep) {
        menu->addSeparator();
      } else if (item == kMru) {
        // One action per slot of the recent-file list, with ids counting up from kFileMruFirst;
        // UpdateRecentFiles sets their texts.
        for (int i = 0; i < m_mru.GetSize(); ++i) {
          QAction* a = Action(cmd::kFileMruFirst + i);
          a->setStatusTip(QStringLiteral("Open this document"));
          menu->addAction(a);
          m_mruActions << a;
        }
      } else if (item == kFormatMenu) {
        QMenu* format = menu->addMenu(QStringLiteral("F&ormat"));
        for (int id : {cmd::kSetFont, kSep, cmd::kCharBold, cmd::kCharItalic, cmd::kCharUnderline}) {
          if (id == kSep)
            format->addSeparator();
          else
            format->addAction(Action(id));
        }
        // Submenus need their own aboutToShow, because the parent's handler skips entries that
        // open a submenu.
        connect(format, &QMenu::aboutToShow, this, [this, format] { UpdateMenuStates(format); });
      } else if (item == kEncodingMenu) {
        QMenu* encoding = menu->addMenu(QStringLiteral("&Encoding"));
        for (int id : {cmd::kViewEncodingUtf8, cmd::kViewEncoding1252}) encoding->addAction(Action(id));
        connect(encoding, &QMenu::aboutToShow, this, [this, encoding] { UpdateMenuStates(encoding); });
      } else if (item == kWindowList) {
        QMenu* windowMenu = menu;
        // Rebuilt each time the Window menu opens. Entries tagged windowListEntry, including their
        // separator, are deleted, then each sub-window gets a numbered entry, such as "&2 Report"
        // for the second.
        connect(windowMenu, &QMenu::aboutToShow, this, [this, windowMenu] {
          for (QAction* a : windowMenu->actions())
            if (a->property("windowListEntry").toBool()) delete a;
          const auto windows = m_pArea->subWindowList();
          if (!windows.isEmpty()) windowMenu->addSeparator()->setProperty("windowListEntry", true);
          int n = 0;
          for (QMdiSubWindow* w : windows) {
            QAction* a = windowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
            a->setProperty("windowListEntry", true);
            // Only the active window carries a mark; the others show no empty box.
            a->setCheckable(w == ActiveChild());
            a->setChecked(w == ActiveChild());
            connect(a, &QAction::triggered, this, [this, w] { m_pArea->setActiveSubWindow(w); });
          }
        });
      } else {
        menu->addAction(Action(item));
      }
    }
    // Each top-level menu refreshes its enabled and checked states from the router as it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenuStates(menu); });
  }
  // Gives the new recent-file actions their texts right away.
  UpdateRecentFiles(nullptr);
}

// Names the recent-file actions "&1 name", "&2 name" and so on, one per entry. With no entries,
// the first slot shows the "Recent File" placeholder and the others are hidden.
void CMainFrame::UpdateRecentFiles(QMenu*) {
  const QString cwd = QDir::currentPath();
  const int count = m_mru.GetEntries().size();
  for (int i = 0; i < m_mruActions.size(); ++i) {
    QAction* a = m_mruActions[i];
    if (i < count) {
      QString name = m_mru.GetDisplayName(i, cwd);
      // Ampersands are doubled so they show literally, so "A&B.txt" becomes "A&&B.txt".
      name.replace(QLatin1Char('&'), QStringLiteral("&&"));
      a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
      a->setVisible(true);
    } else if (i == 0) {
      a->setText(QStringLiteral("Recent File"));  // the framework's placeholder, greyed
      a->setVisible(true);
    } else {
      a->setVisible(false);
    }
  }
}

void CMainFrame::UpdateMenuStates(QMenu* menu) {
  UpdateRecentFiles(menu);
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || a->menu() || !a->data().isValid()) continue;
    const CmdUI ui = m_router.Update(a->data().toInt());
    a->setEnabled(ui.enabled);
    // An action becomes checkable once the router reports it checked, and stays checkable after
    // that.
    a->setCheckable(ui.checked || a->isCheckable());
    a->setChecked(ui.checked);
  }
}

void CMainFrame::UpdateCommandUI() {
  // The menu of the active document's template, or the frame's own.
  int wanted = cmd::kMenuMainFrame;
  // The menu follows the active document's template resource id. With no document window, no
  // document or no template, the frame's own menu stays.
  if (auto* frame = dynamic_cast<ChildFrame*>(ActiveChild()))
    if (Document* doc = frame->GetActiveDocument())
      if (doc->GetDocTemplate()) wanted = doc->GetDocTemplate()->GetResourceId();
  // Rebuilt only when the id changes, so the menus are not recreated on every 250 ms tick.
  if (wanted != m_nMenuId) BuildMenu(wanted);
  for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
    const CmdUI ui = m_router.Update(it.key());
    it.value()->setEnabled(ui.enabled);
    // As in UpdateMenuStates, checkability is switched on only, never off.
    if (ui.checked && !it.value()->isCheckable()) it.value()->setCheckable(true);
    if (it.value()->isCheckable()) it.value()->setChecked(ui.checked);
  }
  const KeyLockState locks = QueryKeyLocks();
  m_locks = {locks.caps, locks.num, locks.scroll};
  for (auto it = m_panes.cbegin(); it != m_panes.cend(); ++it) {
    // The clock pane is left to PollHandOff.
    if (it.key() == cmd::kPaneClock) continue;
    const CmdUI ui = m_router.Update(it.key());
    QLabel* label = it.value();
    // A disabled pane shows as empty; this is how CAP, NUM and SCRL go blank while their lock is
    // off.
    if (!ui.enabled) {
      label->setText(QString());
      continue;
    }
    if (ui.textSet) {
      label->setText(ui.text);
    } else if (it.key() == cmd::kPaneCap || it.key() == cmd::kPaneNum || it.key() == cmd::kPaneScrl) {
      for (const PaneDef& p : kPanes)
        if (p.id == it.key()) label->setText(QString::fromLatin1(p.sizeText));
    }
  }
  UpdateTitle();
}

void CMainFrame::UpdateTitle() {
  QString title = QString::fromLatin1(kAppCaption);
  auto* frame = dynamic_cast<ChildFrame*>(ActiveChild());
  if (frame && frame->isMaximized()) {
    // A maximised document window adds " - [its title]" to the main title
    // itself; the name must not be there twice.
    const QString withChild = title + QStringLiteral(" - [") + frame->windowTitle() + QLatin1Char(']');
    // With a maximised child titled R, both the bare caption and "caption - [R]" are left alone.
    // Any other title goes back to the bare caption.
    if (windowTitle() != withChild && windowTitle() != title) setWindowTitle(title);
    return;
  }
  if (frame)
    if (Document* doc = frame->GetActiveDocument())
      if (!doc->GetTitle().isEmpty()) title += QStringLiteral(" - ") + doc->GetTitle();
  if (windowTitle() != title) setWindowTitle(title);
}

void CMainFrame::SetPaneText(int paneId, const QString& text) {
  // The message line is a separate label, not one of the keyed panes.
  if (paneId == cmd::kPaneMessage) return SetMessageText(text);
  if (QLabel* label = m_panes.value(paneId)) label->setText(text);
}

QString CMainFrame::PaneText(int paneId) const {
  if (paneId == cmd::kPaneMessage) return MessageText();
  QLabel* label = m_panes.value(paneId);
  return label ? label->text() : QString();
}

void CMainFrame::SetMessageText(const QString& text) {
  // Clearing the message brings back the idle prompt, so the line is never left blank.
  if (m_pMessage) m_pMessage->setText(text.isEmpty() ? QString::fromLatin1(kIdlePrompt) : text);
}

QString CMainFrame::MessageText() const { return m_pMessage ? m_pMessage->text() : QString(); }

bool CMainFrame::IsTimerActive() const { return m_pTimer && m_pTimer->isActive(); }

void CMainFrame::PollHandOff() {
  QLabel* clock = m_panes.value(cmd::kPaneClock);
  if (!clock) return;  // no status bar: the routine does nothing at all
  // clockSource, when set, replaces the system time.
  const QDateTime now = clockSource ? clockSource() : QDateTime::currentDateTime();
  const QString text = FormatClock(now.time());
  // The width is refit to each text, since " 9:05 AM " and " 12:05 PM " measure differently.
  clock->setFixedWidth(clock->fontMetrics().horizontalAdvance(text) + 2 * clock->frameWidth() + 2);
  clock->setText(text);
  // Paints at once instead of waiting for a queued paint.
  clock->repaint();
  // Called after the clock is set on every tick, and never when there is no clock pane.
  if (onHandOff) onHandOff();
}

void CMainFrame::ShowMainWindow(int showCmd) {
  const QString saved = QString::fromStdString(ReadProfileText(ProfileValue::kWindowPos));
  WindowPlacement wp;
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  // With no saved placement, or one that fails to parse, the window takes 80% of the available
  // area, centred. showCmd 3 maximises, 2, 6 or 7 minimise, and any other value shows it normally.
  if (saved.isEmpty() || !ParseWindowPos(saved, &wp)) {
    resize(avail.width() * 4 / 5, avail.height() * 4 / 5);
    move(avail.center() - rect().center());
    if (showCmd == 3)
      showMaximized();
    else if (showCmd == 2 || showCmd == 6 || showCmd == 7)
      showMinimized();
    else
      show();
    return;
  }
  // The normal rectangle, kept on the screen the way the system keeps a
  // placed window visible.
  QRect normal(QPoint(wp.left, wp.top), QPoint(wp.right - 1, wp.bottom - 1));
  // Rectangles smaller than 100 by 80 are resized to 80% of the area, keeping their top-left
  // corner.
  if (normal.width() < 100 || normal.height() < 80) normal.setSize(QSize(avail.width() * 4 / 5, avail.height() * 4 / 5));
  // Then kept on screen: shrunk to fit the area, moved to its corner if wholly outside, then
  // pushed in edge by edge. For example, left 1200 and width 800 in a 1280-wide area moves to left
  // 480.
  if (normal.width() > avail.width()) normal.setWidth(avail.width());
  if (normal.height() > avail.height()) normal.setHeight(avail.height());
  if (!avail.intersects(normal)) normal.moveTopLeft(avail.topLeft());
  if (normal.right() > avail.right()) normal.moveRight(avail.right());
  if (normal.bottom() > avail.bottom()) normal.moveBottom(avail.bottom());
  if (normal.left() < avail.left()) normal.moveLeft(avail.left());
  if (normal.top() < avail.top()) normal.moveTop(avail.top());
  setGeometry(normal);
  // Maximising follows the application's open-maximized setting; with no application object the
  // window opens normal.
  const bool maximized = TheApp() ? TheApp()->GetOpenMaximized() != 0 : false;
  if (maximized)
    showMaximized();
  else
    showNormal();
}

void CMainFrame::SavePlacement() {
  WindowPlacement wp;
  wp.flags = isMaximized() ? 2u : 0u;
  wp.showCmd = isMinimized() ? 2u : (isMaximized() ? 3u : 1u);
  QRect normal = normalGeometry();
  // When normalGeometry is not valid, the current geometry is saved instead.
  if (!normal.isValid()) normal = geometry();
  wp.left = normal.left();
  wp.top = normal.top();
  // Right and bottom are stored exclusive: left 100 and width 800 give right 900, which
  // ShowMainWindow turns back into width 800.
  wp.right = normal.left() + normal.width();
  wp.bottom = normal.top() + normal.height();
  WriteProfileText(ProfileValue::kWindowPos, FormatWindowPos(wp).toLatin1().constData());
  // The clock and hand-off poll stop once the placement is saved.
  if (m_pTimer) m_pTimer->stop();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Stopped while documents are asked to close, and restarted below if closing is refused.
  if (m_pTimer) m_pTimer->stop();
  CTheApp* app = TheApp();
  if (app && !app->CloseAllDocumentsForExit()) {
    // The user kept a document open: the program goes on, and so do the clock
    // and the hand-off poll.
    event->ignore();
    if (m_pTimer) m_pTimer->start();
    return;
  }
  // Once closing is sure, so that it shares the store wait of the run's end.
  SavePlacement();
  if (m_pIdleTimer) m_pIdleTimer->stop();
  event->accept();
  // Ends the event loop once the close is accepted.
  QCoreApplication::quit();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // Sees events for every object in the application. Input and activation only mark the states
  // stale, and the aboutToBlock handler updates once after the batch is handled.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
      m_bStatesStale = true;
      break;
    case QEvent::ShortcutOverride:
      // An accelerator of the same batch of input must see the states too.
      if (m_bStatesStale) {
        m_bStatesStale = false;
        UpdateCommandUI();
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Accepted when at least one URL is a local file; anything else goes to the base handler.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) {
    for (const QUrl& url : event->mimeData()->urls())
      if (url.isLocalFile()) return event->acceptProposedAction();
  }
  QMainWindow::dragEnterEvent(event);
}

void CMainFrame::dropEvent(QDropEvent* event) {
  CTheApp* app = TheApp();
  // Without an application object, or without URLs, the base class handles the drop. Otherwise
  // each local file is opened in turn and other URLs are skipped.
  if (!app || !event->mimeData()->hasUrls()) return QMainWindow::dropEvent(event);
  event->acceptProposedAction();
  activateWindow();
  const auto urls = event->mimeData()->urls();
  // The URL's percent-escapes are the file name's bytes, UTF-8 or not.
  for (const QUrl& url : urls)
    if (url.isLocalFile())
      app->OpenDocumentFile(DecodePath(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
}

// Overlapping windows, each a title bar's height further down and right, at
// three quarters of the area (never smaller than a usable window), the active
// one on top; a row that would leave the area starts again at the top left.
void CMainFrame::Cascade() {
  QList<QMdiSubWindow*> windows;
  // Activation history order, leaving out minimised and hidden windows; each window is raised in
  // this order, so later windows in the history lie over earlier ones.
  for (QMdiSubWindow* w : m_pArea->subWindowList(QMdiArea::ActivationHistoryOrder))
    if (!w->isMinimized() && w->isVisible()) windows << w;
  if (windows.isEmpty()) return;
  const QRect area = m_pArea->viewport()->rect();
  // The step is the title bar's height plus 4, and at least 8 pixels.
  const int step = qMax(8, windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first()) + 4);
  // For example, a 1000×600 area gives 750×450, and a 300×180 area gives 300×180: the 320×200
  // floor is capped at the area.
  const QSize size(qMax(area.width() * 3 / 4, qMin(area.width(), 320)), qMax(area.height() * 3 / 4, qMin(area.height(), 200)));
  const int room = qMin(area.width() - size.width(), area.height() - size.height());
  // How many offsets fit before a window would pass the area's edge. For 1000×600 with step 24,
  // room is min(250, 150) = 150, giving 7 positions, so the eighth window starts again at 0,0.
  const int positions = qMax(1, room / step + 1);
  QMdiSubWindow* active = ActiveChild();
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* w = windows[i];
    if (w->isMaximized()) w->showNormal();
    const int offset = (i % positions) * step;
    w->setGeometry(offset, offset, size.width(), size.height());
    w->raise();
  }
  // The window that was active is activated again, which brings it back on top.
  if (active && !active->isMinimized()) m_pArea->setActiveSubWindow(active);
}

// Windows one above the other, each the full width of the area.
void CMainFrame::TileHorizontal() {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : m_pArea->subWindowList())
    if (!w->isMinimized() && w->isVisible()) windows << w;
  if (windows.isEmpty()) return;
  const QRect area = m_pArea->viewport()->rect();
  // Each window gets an equal integer share of the height, and the last takes the remainder: 700
  // pixels for 3 windows gives 233, 233 and 234.
  const int h = area.height() / windows.size();
  for (int i = 0; i < windows.size(); ++i) {
    // showNormal first, so a maximised window takes the new geometry.
    windows[i]->showNormal();
    const int height = i == windows.size() - 1 ? area.height() - i * h : h;
    windows[i]->setGeometry(0, i * h, area.width(), height);
  }
}

// Windows side by side, each the full height of the area.
void CMainFrame::TileVertical() {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : m_pArea->subWindowList())
    if (!w->isMinimized() && w->isVisible()) windows << w;
  if (windows.isEmpty()) return;
  const QRect area = m_pArea->viewport()->rect();
  // Same split across the width: 1000 pixels for 3 windows gives 333, 333 and 334.
  const int w = area.width() / windows.size();
  for (int i = 0; i < windows.size(); ++i) {
    windows[i]->showNormal();
    const int width = i == windows.size() - 1 ? area.width() - i * w : w;
    windows[i]->setGeometry(i * w, 0, width, area.height());
  }
}

// Minimised windows in a row along the bottom of the area.
void CMainFrame::ArrangeIcons() {
  const QRect area = m_pArea->viewport()->rect();
  int x = 0;
  // Rows fill from the bottom left. A window that would pass the right edge starts a new row one
  // window height up, unless it is the first in its row.
  int y = area.bottom();
  for (QMdiSubWindow* w : m_pArea->subWindowList()) {
    if (!w->isMinimized()) continue;
    const QSize s = w->size();
    if (x > 0 && x + s.width() > area.width()) {
      x = 0;
      y -= s.height();
    }
    // y is the last pixel row of the area, hence the +1: in a 600-high area a 30-high icon spans
    // rows 570 to 599.
    w->move(x, y - s.height() + 1);
    x += s.width();
  }
}

}  // namespace tv

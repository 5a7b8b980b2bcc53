// Command, pane and resource ids shared by the menus, the toolbar, the status
// bar and the handlers that the command router finds. The numbers are the
// resource ids the suite's documentation and help topics refer to.
#pragma once

namespace tv::cmd {

// File
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePageSetup = 57605;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kFileSendMail = 57612;
inline constexpr int kFileMruFirst = 57616;  // File1 .. File6
inline constexpr int kFileMruLast = 57621;
inline constexpr int kAppExit = 57665;
inline constexpr int kFileProperties = 32781;
inline constexpr int kFileCompare = 32795;  // Compare With...: two runs of a report side by side

// Edit
inline constexpr int kEditClear = 57632;  // Delete
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditFind = 57636;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditRepeat = 57640;  // Find Next
inline constexpr int kEditReplace = 57641;
inline constexpr int kEditSelectAll = 57642;
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditCtrlH = 32774;
inline constexpr int kEditGoTo = 32790;  // Go To... (Ctrl+G): a page, a line or a section
inline constexpr int kEditFindPrev = 32850;  // Find Previous: the last search, the other way
inline constexpr int kWordWrap = 1011;
inline constexpr int kEditCopyTable = 32800;         // Copy as Table (Ctrl+Shift+C)
inline constexpr int kEditCopyTablePreview = 32801;  // Copy as Table... (the cut shown first)
inline constexpr int kEditSkipPageHeaders = 32802;   // copies leave page headings out (toggle)

// View
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kViewContents = 32773;
inline constexpr int kSetFont = 1005;
inline constexpr int kCharBold = 32783;
inline constexpr int kCharItalic = 32785;
inline constexpr int kCharUnderline = 32786;
inline constexpr int kViewEncodingUtf8 = 32910;  // View > Encoding: how the text's bytes read
inline constexpr int kViewEncoding1252 = 32911;

// Options, Window, Help
inline constexpr int kPreferences = 32780;
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTileHorz = 57651;
inline constexpr int kWindowTileVert = 57652;
inline constexpr int kWindowSplit = 57653;
inline constexpr int kWindowNext = 32851;  // activate the next document window
inline constexpr int kWindowPrev = 32852;  // activate the previous one
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;
inline constexpr int kHelpIndex = 57667;  // Help Topics
inline constexpr int kHelp = 57670;
inline constexpr int kHelpOverview = 32899;
inline constexpr int kHelpSupport = 32898;
inline constexpr int kAppAbout = 57664;

// Status bar panes and the insert toggle
inline constexpr int kPaneMessage = 0;
inline constexpr int kPaneOvr = 59140;
inline constexpr int kPaneCap = 59137;
inline constexpr int kPaneNum = 59138;
inline constexpr int kPaneScrl = 59139;
inline constexpr int kPaneLine = 59142;
inline constexpr int kPanePage = 59150;  // "Page n of m" beside the line display
inline constexpr int kPaneColumn = 59151;  // "Col n" and the text's encoding, after the line display
inline constexpr int kPaneClock = 59143;
inline constexpr int kToggleInsert = 59144;

// Menu resources: the main frame's own menu while no document is open, and
// the resource ids of the document templates (menu 5 adds Split).
inline constexpr int kMenuMainFrame = 33;
inline constexpr int kMenuProject = 5;

}  // namespace tv::cmd

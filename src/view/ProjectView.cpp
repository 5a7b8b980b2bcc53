#include "view/ProjectView.h"

#include "dialogs/AttrDlg.h"
#include "doc/REDoc.h"
#include "doc/ReportDocument.h"
#include "docview/AppHost.h"
#include "docview/ChildFrame.h"
#include "docview/CommandIds.h"
#include "docview/Document.h"
#include "docview/MessageBox.h"
#include "docview/Prompts.h"
#include "docview/DocManager.h"
#include "docview/RecentFileList.h"
#include "docview/WaitCursor.h"
#include "richedit/view/TablePreview.h"
#include "view/GoToDialog.h"
#include "view/ReportPlaces.h"
#include "view/ViewSettings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>

#include <algorithm>

namespace tv {

namespace {

// Texts of the status bar's message line.
const char* const kFormattingText = "Formatting... Please Wait.";  // string 123
const char* const kIdleText = "For Help, press F1";                 // string 57345
const char* const kWrappedDownText = "Find reached the end of the text and continued from the beginning.";
const char* const kWrappedUpText = "Find reached the beginning of the text and continued from the end.";
// Face of the control's default character format (string 117).
const char* const kDefaultFace = "Terminal";

void ShowStatusMessage(const char* text) {
  if (AppHost* host = AppHost::Instance()) host->SetMessageText(QString::fromLatin1(text));
}

// The font dialog's choice is the same font: family, size and effects.
bool SameChoice(const QFont& a, const QFont& b) {
  return a.family() == b.family() && std::abs(a.pointSizeF() - b.pointSizeF()) < 0.05 &&
         (a.weight() >= QFont::Bold) == (b.weight() >= QFont::Bold) && a.italic() == b.italic() &&
         a.underline() == b.underline() && a.strikeOut() == b.strikeOut();
}

QWidget* DialogOwner(QWidget* fallback) {
  AppHost* host = AppHost::Instance();
  return host && host->MainWindow() ? host->MainWindow() : fallback;
}

}  // namespace

CProjectView::CProjectView(QWidget* parent) : TextView(parent) {
  SharedViewSettings& shared = SharedViewSettings::Get();
  shared.Load();
  // The first WrapChanged, run once the control exists, toggles to the stored mode.
  m_bWordWrap = shared.wordWrap == 0 ? 1 : 0;
  Create();
  WrapChanged();
  RegisterCommands();
  connect(this, &TextView::textChanged, this, &CProjectView::OnTextChanged);
  // Queued: the box waits until the edit that ran out of memory has returned.
  connect(this, &TextView::undoHistoryLost, this, [] {
    ShowMessage(QStringLiteral("There was not enough memory to keep this change for Undo. The change "
                               "was made; the changes before it can no longer be undone."),
                QMessageBox::Warning, QMessageBox::Ok);
  }, Qt::QueuedConnection);
  connect(this, &TextView::caretMoved, this, [this] {
    if (m_bWrapNotice) {
      m_bWrapNotice = false;
      ShowStatusMessage(kIdleText);
    }
    if (IsInActiveFrame()) UpdateLineDisplay();
  });
  // The total follows the index while a big report loads, and a section
  // streamed in (split mode) replaces the text and its count.
  for (auto signal : {&TextView::indexingProgressed, &TextView::indexingFinished, &TextView::textReplaced})
    connect(this, signal, this, [this] {
      if (IsInActiveFrame()) UpdateLineDisplay();
    });
  connect(this, &TextView::findWrapped, this, [this](bool down) {
    ShowStatusMessage(down ? kWrappedDownText : kWrappedUpText);
    m_bWrapNotice = true;
  });
}

CProjectView::~CProjectView() {
  RememberPlace();
  SharedViewSettings::Get().Save(m_bWordWrap);
}

QString CProjectView::PlacePath() const {
  ReportDocument* doc = GetReportDocument();
  if (!doc) return QString();
  if (!doc->ShowsWholeFile()) return QString();  // positions are the section's, not the file's
  return doc->GetReportPath();
}

void CProjectView::RememberPlace() {
  AppHost* host = AppHost::Instance();
  const QString path = PlacePath();
  if (!host || !host->GetDocManager() || path.isEmpty()) return;
  const QFileInfo info(path);
  if (!info.exists()) return;
  RecentPlace place;
  place.top = buffer().lineStartAt(lineIndex(firstVisibleLine()) >= 0 ? lineIndex(firstVisibleLine()) : 0);
  place.caret = caretPosition();
  place.size = info.size();
  place.mtimeMs = info.lastModified().toMSecsSinceEpoch();
  host->GetDocManager()->GetRecentFileList().SetPlace(path, place);
}

void CProjectView::ReturnToPlace() {
  AppHost* host = AppHost::Instance();
  const QString path = PlacePath();
  if (!host || !host->GetDocManager() || path.isEmpty()) return;
  const RecentPlace place = host->GetDocManager()->GetRecentFileList().PlaceIfUnchanged(path);
  if (!place.IsValid()) return;
  // A big report arrives in the background: go there once its text has, unless
  // the user has moved the caret meanwhile.
  auto done = std::make_shared<bool>(false);
  auto tryGo = [this, place, done]() {
    if (*done) return;
    if (caretPosition() != 0 || hasSelection()) {  // the user went elsewhere
      *done = true;
      return;
    }
    const int64_t need = std::max(place.top, place.caret);
    if (textLength() < need && isIndexing()) return;
    *done = true;
    setSelection(std::min(place.caret, textLength()), std::min(place.caret, textLength()));
    scrollToTop(std::min(place.top, textLength()));
    UpdateLineDisplay();
  };
  tryGo();
  if (*done) return;
  for (auto signal : {&TextView::indexingProgressed, &TextView::indexingFinished})
    connect(this, signal, this, tryGo);
}

void CProjectView::Create() {
  m_defaultFormat = CharFormat{};
  m_defaultFormat.mask = CFM_ALL;
  m_defaultFormat.effects = CFE_AUTOCOLOR;
  m_defaultFormat.height = 14;
  m_defaultFormat.offset = 0;
  m_defaultFormat.color = 0;
  m_defaultFormat.charSet = 1;
  m_defaultFormat.pitchAndFamily = 0;
  m_defaultFormat.setFace(kDefaultFace);
  setCharFormat(m_defaultFormat, FormatTarget::Default);

  const LogFont& font = SharedViewSettings::Get().font;
  if (font.height != 0) {
    m_font = FontFromLogFont(font);
    setScreenFont(m_font);
  }
}

void CProjectView::RegisterCommands() {
  OnCommand(cmd::kWordWrap, [this] { WrapChanged(); });
  OnUpdate(cmd::kWordWrap, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(m_bWordWrap != 0);
  });
  OnCommand(cmd::kSetFont, [this] { OnSetFont(); });
  // View > Encoding: the document's text, so every window of it follows. Rich
  // text is not its file's bytes (the reader made them Windows-1252): it has none to choose.
  for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Windows1252}) {
    const int id = encoding == TextEncoding::Utf8 ? cmd::kViewEncodingUtf8 : cmd::kViewEncoding1252;
    OnCommand(id, [this, encoding] {
      if (IsRichText()) return;
      setTextEncoding(encoding);
      UpdateLineDisplay();
    });
    OnUpdate(id, [this, encoding](CmdUI& ui) {
      ui.Enable(!IsRichText());
      ui.SetCheck(textEncoding() == encoding);
    });
  }
  OnCommand(cmd::kEditGoTo, [this] { OnGoTo(); });
  OnUpdate(cmd::kEditGoTo, [](CmdUI& ui) { ui.Enable(); });
  OnCommand(cmd::kFileProperties, [this] { OnFileProperties(); });
  // A document without a file (File New) has no properties to show.
  OnUpdate(cmd::kFileProperties, [this](CmdUI& ui) {
    ui.Enable(GetReportDocument() != nullptr && !GetReportDocument()->GetReportPath().isEmpty());
  });

  const struct {
    int id;
    uint32_t effect;
  } effects[] = {{cmd::kCharBold, CFE_BOLD}, {cmd::kCharItalic, CFE_ITALIC}, {cmd::kCharUnderline, CFE_UNDERLINE}};
  for (const auto& e : effects) {
    const uint32_t effect = e.effect;
    OnCommand(e.id, [this, effect] { ToggleEffect(effect); });
    OnUpdate(e.id, [this, effect](CmdUI& ui) {
      ui.Enable();
      ui.SetCheck((charFormat(FormatTarget::Selection).effects & effect) != 0);
    });
  }

  // The edit commands of the control.
  OnCommand(cmd::kEditCopy, [this] { copy(); });
  OnUpdate(cmd::kEditCopy, [this](CmdUI& ui) { ui.Enable(hasSelection()); });
  OnCommand(cmd::kEditCut, [this] { cut(); });
  OnUpdate(cmd::kEditCut, [this](CmdUI& ui) { ui.Enable(hasSelection() && !isReadOnly()); });
  OnCommand(cmd::kEditClear, [this] { clear(); });
  OnUpdate(cmd::kEditClear, [this](CmdUI& ui) { ui.Enable(hasSelection() && !isReadOnly()); });
  OnCommand(cmd::kEditPaste, [this] { paste(); });
  OnUpdate(cmd::kEditPaste, [this](CmdUI& ui) { ui.Enable(canPaste() && !isReadOnly()); });
  OnCommand(cmd::kEditUndo, [this] { undo(); });
  OnUpdate(cmd::kEditUndo, [this](CmdUI& ui) { ui.Enable(canUndo() && !isReadOnly()); });
  OnCommand(cmd::kEditCopyTable, [this] { copyAsTable(); });
  OnUpdate(cmd::kEditCopyTable, [this](CmdUI& ui) { ui.Enable(hasSelection()); });
  OnCommand(cmd::kEditCopyTablePreview, [this] { ShowTablePreview(this); });
  OnUpdate(cmd::kEditCopyTablePreview, [this](CmdUI& ui) { ui.Enable(hasSelection()); });
  OnCommand(cmd::kEditSkipPageHeaders, [this] { setSkipPageHeaders(!skipPageHeaders()); });
  OnUpdate(cmd::kEditSkipPageHeaders, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(skipPageHeaders());
  });
  OnCommand(cmd::kEditSelectAll, [this] { selectAll(); });
  OnUpdate(cmd::kEditSelectAll, [this](CmdUI& ui) { ui.Enable(textLength() > 0); });
}

void CProjectView::OnInitialUpdate() {
  if (ReportDocument* doc = GetReportDocument()) {
    const Rect margins = doc->GetDocPrefs()->GetMargins();
    m_rectMargin = Rect{MarginToTwips(margins.left), MarginToTwips(margins.top), MarginToTwips(margins.right),
                        MarginToTwips(margins.bottom)};
  }
  ReturnToPlace();
  UpdateLineDisplay();
}

int64_t CProjectView::ShownLineCount() const {
  // A report's last line ends with its line feed; the empty "line" after it is
  // not counted, so a 250-line report reads "of 250". It counts once the caret
  // stands on it, as it does when a character is typed there: the caret's line
  // and the count always agree.
  int64_t count = lineCount();
  const int64_t length = textLength();
  if (length > 0 && count > 1 && !isIndexing() && textRange(length - 1, length) == "\n") --count;
  return std::max<int64_t>({count, lineFromChar(-1) + 1, 1});
}

QString CProjectView::LineDisplayText() const {
  const int64_t line = lineFromChar(-1) + 1;
  return QStringLiteral("Ln %1 of %2").arg(static_cast<unsigned>(line)).arg(static_cast<unsigned>(ShownLineCount()));
}

QString CProjectView::ColumnDisplayText() const {
  return QStringLiteral("Col %1  %2").arg(columnOf(-1) + 1).arg(QLatin1String(textEncodingName(textEncoding())));
}

QString CProjectView::PageDisplayText() const {
  const int64_t page = buffer().pageFromPosition(caretPosition()) + 1;
  const int64_t count = std::max<int64_t>(buffer().pageCount(), page);
  return QStringLiteral("Page %1 of %2").arg(static_cast<unsigned>(page)).arg(static_cast<unsigned>(count));
}

void CProjectView::UpdateLineDisplay() {
  if (AppHost* host = AppHost::Instance()) {
    host->SetPaneText(cmd::kPaneLine, LineDisplayText());
    host->SetPaneText(cmd::kPanePage, PageDisplayText());
    host->SetPaneText(cmd::kPaneColumn, ColumnDisplayText());
  }
}

void CProjectView::GoToPosition(int64_t pos) {
  setSelection(pos, pos);
  scrollToTop(pos);
  setFocus();
  UpdateLineDisplay();
}

void CProjectView::OnGoTo() {
  const ReportPlaces places(GetDocument());
  const bool indexing = isIndexing();
  const int64_t lineCount = ShownLineCount();
  const int64_t pageCount = buffer().pageCount();
  const QString soFar = indexing ? QStringLiteral(" so far") : QString();
  auto go = [&](const GoToRequest& r) -> QString {
    if (r.kind == GoToKind::Section) {
      if (!places.GoToSection(static_cast<size_t>(r.section))) return QStringLiteral("That section has no text to show.");
      setFocus();
      UpdateLineDisplay();
      return QString();
    }
    const bool page = r.kind == GoToKind::Page;
    const int64_t count = page ? pageCount : lineCount;
    if (r.number > count) {
      const QString what = page ? QStringLiteral("page") : QStringLiteral("line");
      return QStringLiteral("There is no %1 %2: the report has %3 %1s%4.").arg(what).arg(r.number).arg(count).arg(soFar);
    }
    GoToPosition(page ? buffer().pageStart(r.number - 1) : lineIndex(r.number - 1));
    return QString();
  };
  CGoToDlg dialog(places.Titles(), go, DialogOwner(this));
  dialog.SetRanges(QStringLiteral("Pages 1 to %1%2").arg(pageCount).arg(soFar),
                   QStringLiteral("Lines 1 to %1%2").arg(lineCount).arg(soFar));
  AppPrompts().RunGoTo(dialog);
}

void CProjectView::WrapChanged() {
  WaitCursor wait;
  ShowStatusMessage(kFormattingText);
  m_bWordWrap = m_bWordWrap ? 0 : 1;
  setWrapMode(m_bWordWrap ? WrapMode::Window : WrapMode::None);
  ShowStatusMessage(kIdleText);
}

namespace {

// The font dialog's starting point: the face, size and effects of a format.
LogFont LogFontFromFormat(const CharFormat& format, int dpi) {
  LogFont start;
  start.height = LogHeightFromTwips(format.height, dpi);
  start.weight = (format.effects & CFE_BOLD) ? 700 : 400;
  start.italic = (format.effects & CFE_ITALIC) ? 1 : 0;
  start.underline = (format.effects & CFE_UNDERLINE) ? 1 : 0;
  start.strikeOut = (format.effects & CFE_STRIKEOUT) ? 1 : 0;
  start.charSet = format.charSet;
  start.pitchAndFamily = format.pitchAndFamily;
  start.quality = 1;
  SetFaceName(start, QString::fromLatin1(format.face().data(), static_cast<qsizetype>(format.face().size())));
  return start;
}

// The format that applies a chosen font to text now in `current`.
CharFormat FormatFromChoice(const CharFormat& current, const LogFont& chosen, const QFont& font) {
  CharFormat format = current;
  format.mask = CFM_ALL;
  format.effects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;
  if (chosen.weight < 700) format.effects &= ~CFE_BOLD;
  if (!chosen.italic) format.effects &= ~CFE_ITALIC;
  if (!chosen.underline) format.effects &= ~CFE_UNDERLINE;
  if (!chosen.strikeOut) format.effects &= ~CFE_STRIKEOUT;
  // The font dialog offers no colour: the text keeps its colour, automatic or not.
  format.effects |= current.effects & CFE_AUTOCOLOR;
  format.height = TwipsFromPointTenths(PointTenths(font));
  format.charSet = chosen.charSet;
  format.pitchAndFamily = chosen.pitchAndFamily;
  std::copy(std::begin(chosen.faceName), std::end(chosen.faceName), std::begin(format.faceName));
  return format;
}

}  // namespace

void CProjectView::OnSetFont() {
  const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  const CharRange sel = selection();
  const bool empty = sel.max - sel.min == 0;
  CharFormat current = charFormat(empty ? FormatTarget::Default : FormatTarget::Selection);
  // What a selection mixes (two faces, two sizes) starts from the default format.
  const CharFormat fallback = charFormat(FormatTarget::Default);
  if (!(current.mask & CFM_FACE) || current.face().empty()) {
    current.setFace(fallback.face());
    current.pitchAndFamily = fallback.pitchAndFamily;
  }
  if (!(current.mask & CFM_CHARSET)) current.charSet = fallback.charSet;
  if (!(current.mask & CFM_SIZE) || current.height <= 0) current.height = fallback.height;

  const LogFont start = LogFontFromFormat(current, dpi);
  QFont font = FontFromLogFont(start);
  if (start.height != 0) font.setPointSizeF(std::abs(start.height) * 72.0 / dpi);
  // The dialog lists installed families only: a face that is not installed
  // (a report's "Courier New") starts at the family that stands in for it on
  // screen, not at the dialog's first entry.
  font.setFamily(QFontInfo(font).family());
  QFont startFont = font;
  if (!AppPrompts().ChooseFont(startFont, font, DialogOwner(this))) return;
  // OK on the font it started from changes nothing, not even the stored face.
  if (SameChoice(font, startFont)) return;
  // The dialog's sizes are limited to 1 ... 1638 points.
  if (font.pointSizeF() > 0) font.setPointSizeF(std::clamp(font.pointSizeF(), 1.0, 1638.0));

  const LogFont chosen = LogFontFromQFont(font, dpi);
  SharedViewSettings::Get().font = chosen;
  const CharFormat format = FormatFromChoice(current, chosen, font);

  const CharRange now = selection();
  const bool wholeText = now.max - now.min == 0;
  Document* doc = GetDocument();
  const bool wasModified = doc ? doc->IsModified() : isModified();
  const bool viewWasModified = isModified();
  if (!setCharFormat(format, wholeText ? FormatTarget::All : FormatTarget::Selection)) {
    ShowMessage(QStringLiteral("Error setting character format."), QMessageBox::Warning, QMessageBox::Ok);
  }
  if (wholeText && !wasModified) {
    // A new font for the whole text is not a change of the report.
    if (doc) doc->SetModifiedFlag(false);
    if (!viewWasModified) setModified(false);
  }
}

void CProjectView::ToggleEffect(uint32_t effect) {
  const CharFormat current = charFormat(FormatTarget::Selection);
  CharFormat change;
  change.mask = effect;  // CFM_BOLD, CFM_ITALIC and CFM_UNDERLINE equal their effect bits
  change.effects = ((current.mask & effect) && (current.effects & effect)) ? 0 : effect;
  setCharFormat(change, FormatTarget::Selection);
}

void CProjectView::OnTextChanged() {
  UpdateLineDisplay();
  // The document is modified exactly when its text is away from the state
  // last saved: an undo back to it makes the document clean again.
  if (Document* doc = GetDocument()) doc->SetModifiedFlag(isModified());
}

bool CProjectView::IsRichText() const {
  const auto* doc = dynamic_cast<const CREDoc*>(GetDocument());
  return doc && doc->IsRichText();
}

ReportDocument* CProjectView::GetReportDocument() const { return dynamic_cast<ReportDocument*>(GetDocument()); }

bool CProjectView::IsInActiveFrame() const {
  // The line display is the report view's also while the contents pane beside
  // it has the focus.
  ChildFrame* frame = GetParentFrame();
  return frame && frame->IsActiveFrame();
}

void CProjectView::OnFileProperties() {
  ReportDocument* doc = GetReportDocument();
  if (!doc || doc->GetReportPath().isEmpty()) return;
  const QString path = doc->GetReportPath();
  CAttrDlg dialog(path, CAttrDlg::AttributeText(path), DialogOwner(this));
  AppPrompts().ShowFileProperties(dialog);
}

void CProjectView::keyPressEvent(QKeyEvent* event) {
  TextView::keyPressEvent(event);
  UpdateLineDisplay();
}

void CProjectView::keyReleaseEvent(QKeyEvent* event) {
  TextView::keyReleaseEvent(event);
  if (event->key() == Qt::Key_Insert && !event->isAutoRepeat() && event->modifiers() == Qt::NoModifier) {
    if (AppHost* host = AppHost::Instance()) host->RunCommand(cmd::kToggleInsert);
  }
  UpdateLineDisplay();
}

void CProjectView::mousePressEvent(QMouseEvent* event) {
  TextView::mousePressEvent(event);
  UpdateLineDisplay();
}

void CProjectView::contextMenuEvent(QContextMenuEvent* event) {
  // The frame comes to the front, then the copy commands.
  if (ChildFrame* frame = GetParentFrame()) {
    if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
    else frame->activateWindow();
  }
  event->accept();
  ShowCopyMenu(this, event->globalPos());
}

}  // namespace tv

// Print Preview: a window-modal dialog with a tool bar over a scrolled canvas
// that draws the shown pages from a small cache of page images.
#include "print/PrintPreview.h"

#include <QAction>
#include <QComboBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/AppSettings.h"
#include "core/DocPrefs.h"
#include "print/DevModePrinter.h"
#include "richedit/view/TextView.h"

namespace tv {

namespace {

constexpr int kMargin = 16;      // screen pixels around the pages
constexpr int kGap = 16;         // between two pages
// At most this many page images are kept; when the cache is full, PageImage drops the one farthest
// from the current page before storing a new one.
constexpr size_t kCachedPages = 6;

// Read from the profile once per run, on the first call; any stored value other than 2 gives one
// page, and SetPreviewPagesForRun overwrites it for every later preview in this run.
int& RunPreviewPages() {
  static int pages = ReadProfileValue(ProfileValue::kPreviewPages) == 2 ? 2 : 1;
  return pages;
}

}  // namespace

void OnPreparePrinting(QPrinter& printer, const CDocPrefs& prefs) { SetUpJobPrinter(printer, prefs, {}); }

int PreviewPagesForRun() { return RunPreviewPages(); }

// Anything but 2 is stored as 1, so the run value is always 1 or 2.
void SetPreviewPagesForRun(int pages) { RunPreviewPages() = pages == 2 ? 2 : 1; }

// The canvas: grey ground with the shown pages on it.
class CPrintPreview::Canvas : public QWidget {
 public:
  // Opaque painting is allowed because PaintCanvas fills the whole exposed rectangle with the dark
  // colour before drawing pages, so Qt need not clear it first.
  explicit Canvas(CPrintPreview* owner) : QWidget(owner), m_owner(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    m_owner->PaintCanvas(painter, event->rect());
  }

 private:
  CPrintPreview* m_owner;
};

// Ascending order matters: SetZoom clamps to front() and back(), ZoomIn scans forward and ZoomOut
// backward, and the combo box items carry these values as data for findData.
const std::vector<int>& CPrintPreview::ZoomSteps() {
  static const std::vector<int> steps{25, 50, 75, 100, 150, 200, 300};
  return steps;
}

CPrintPreview::CPrintPreview(TextView& view, const PageGeometry& geometry, std::function<void()> print,
                             QWidget* parent)
    : QDialog(parent),
      m_view(&view),
      m_geometry(geometry),
      m_print(std::move(print)),
      m_measure(ImageAtResolution(QSize(1, 1), geometry.dpi)),
      m_twoPages(PreviewPagesForRun() == 2) {
  setWindowTitle(QStringLiteral("Print Preview"));
  // A 1x1 page keeps the divisions by the page's width and height in Relayout and PageImage away
  // from zero.
  if (m_geometry.pagePixels.isEmpty()) m_geometry.pagePixels = QSize(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildToolBar();
  layout->addWidget(m_toolBar);
  m_scroll = new QScrollArea(this);
  m_scroll->setBackgroundRole(QPalette::Dark);
  m_scroll->setAlignment(Qt::AlignCenter);
  m_canvas = new Canvas(this);
  m_scroll->setWidget(m_canvas);
  // Resizes of the viewport reach eventFilter, which refits the pages in the two fit modes.
  m_scroll->viewport()->installEventFilter(this);
  layout->addWidget(m_scroll, 1);

  // The text goes away with its window, or changes under a reload: the
  // preview closes, or starts over.
  connect(&view, &QObject::destroyed, this, [this] {
    // The scanner was started on this view's text, so it goes before the view pointer is cleared;
    // every later call then sees no view and returns early.
    delete m_scanner;
    m_scanner = nullptr;
    m_view = nullptr;
    reject();
  });
  // A reload or an edit makes the cached images and the page starts stale, so both start the scan
  // over from the first page.
  connect(&view, &TextView::textReplaced, this, &CPrintPreview::Restart);
  connect(&view, &TextView::textChanged, this, &CPrintPreview::Restart);

  // Restart ends in Relayout, which needs the scroll area and canvas built above.
  Restart();
  resize(900, 700);
  m_scroll->setFocus();
}

CPrintPreview::~CPrintPreview() { delete m_scanner; }

void CPrintPreview::BuildToolBar() {
  m_toolBar = new QToolBar(this);
  m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const auto add = [this](const QString& text, const QString& tip, auto slot) {
    QAction* a = m_toolBar->addAction(text);
    a->setToolTip(tip);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add(QStringLiteral("&Print..."), QStringLiteral("Print the document"), &CPrintPreview::Print);
  m_toolBar->addSeparator();
  m_first = add(QStringLiteral("First"), QStringLiteral("Go to the first page (Ctrl+Home)"), &CPrintPreview::FirstPage);
  m_prev = add(QStringLiteral("Pre&v Page"), QStringLiteral("Go to the previous page (Page Up)"), &CPrintPreview::PrevPage);
  m_pageBox = new QLineEdit(m_toolBar);
  // QIntValidator lets Enter through only for an acceptable number, so the returnPressed handler
  // never sees zero, a negative or an empty box.
  m_pageBox->setValidator(new QIntValidator(1, 999999999, m_pageBox));
  m_pageBox->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);
  m_pageBox->setAlignment(Qt::AlignRight);
  m_pageBox->setToolTip(QStringLiteral("Type a page number and press Enter"));
  m_toolBar->addWidget(m_pageBox);
  m_pageBox->installEventFilter(this);
  connect(m_pageBox, &QLineEdit::returnPressed, this, [this] {
    // Cleared before GoToPage so that UpdateControls writes back the page actually reached, e.g.
    // the last known page when a larger number was typed.
    m_pageBox->setModified(false);
    GoToPage(m_pageBox->text().toInt());
  });
  m_next = add(QStringLiteral("&Next Page"), QStringLiteral("Go to the next page (Page Down)"), &CPrintPreview::NextPage);
  m_last = add(QStringLiteral("Last"), QStringLiteral("Go to the last page (Ctrl+End)"), &CPrintPreview::LastPage);
  m_countLabel = new QLabel(m_toolBar);
  m_countLabel->setContentsMargins(8, 0, 8, 0);
  m_toolBar->addWidget(m_countLabel);
  m_sizeLabel = new QLabel(m_toolBar);
  m_sizeLabel->setContentsMargins(8, 0, 8, 0);
  m_sizeLabel->setToolTip(QStringLiteral("The smallest size a page prints at: a report page wider or longer than the "
                                         "sheet is printed smaller to fit it (Preferences)"));
  m_toolBar->addWidget(m_sizeLabel);
  m_toolBar->addSeparator();
  m_two = add(QStringLiteral("&Two Page"), QStringLiteral("Show one or two pages"), [this] { SetTwoPages(!m_twoPages); });
  m_zoomIn = add(QStringLiteral("Zoom &In"), QStringLiteral("Enlarge the pages (+)"), &CPrintPreview::ZoomIn);
  m_zoomOut = add(QStringLiteral("Zoom &Out"), QStringLiteral("Shrink the pages (-)"), &CPrintPreview::ZoomOut);
  m_zoomBox = new QComboBox(m_toolBar);
  m_zoomBox->addItem(QStringLiteral("Fit Page"));
  m_zoomBox->addItem(QStringLiteral("Fit Width"));
  // Items 0 and 1 (the fits) carry no data; each step item carries its percent, which the
  // activated handler reads and UpdateControls finds with findData.
  for (int step : ZoomSteps()) m_zoomBox->addItem(QStringLiteral("%1%").arg(step), step);
  m_zoomBox->setFocusPolicy(Qt::NoFocus);
  m_toolBar->addWidget(m_zoomBox);
  connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
    if (index == 0) SetZoom(ZoomMode::FitPage);
    else if (index == 1) SetZoom(ZoomMode::FitWidth);
    else SetZoom(ZoomMode::Percent, m_zoomBox->itemData(index).toInt());
  });
  m_toolBar->addSeparator();
  add(QStringLiteral("&Close"), QStringLiteral("Close the preview (Esc)"), &QDialog::reject);

  const auto key = [this](QKeySequence seq, auto slot) {
    auto* s = new QShortcut(seq, this);
    connect(s, &QShortcut::activated, this, slot);
  };
  // Both the bare +/- keys and the platform's zoom sequences are bound, since these differ by
  // keyboard.
  key(QKeySequence(Qt::Key_PageDown), &CPrintPreview::NextPage);
  key(QKeySequence(Qt::Key_PageUp), &CPrintPreview::PrevPage);
  key(QKeySequence(Qt::CTRL | Qt::Key_Home), &CPrintPreview::FirstPage);
  key(QKeySequence(Qt::CTRL | Qt::Key_End), &CPrintPreview::LastPage);
  key(QKeySequence(Qt::Key_Plus), &CPrintPreview::ZoomIn);
  key(QKeySequence(Qt::Key_Minus), &CPrintPreview::ZoomOut);
  key(QKeySequence(QKeySequence::ZoomIn), &CPrintPreview::ZoomIn);
  key(QKeySequence(QKeySequence::ZoomOut), &CPrintPreview::ZoomOut);
}

// Everything tied to the old text goes first: the scanner, the cached images, any pending jump and
// the smallest size. m_starts then holds only the first page's start and the view returns to page
// 1.
void CPrintPreview::Restart() {
  delete m_scanner;
  m_scanner = nullptr;
  m_cache.clear();
  m_countKnown = false;
  m_pendingTarget = -1;
  m_smallest = 0;
  if (!m_view) return;
  const TextBuffer& text = m_view->buffer();
  const int64_t first = FirstPageStart(text, 0);
  m_starts.assign(1, first);
  m_current = 0;
  if (m_geometry.rcTwips.isEmpty()) {
    // The margins leave no room for text: the one page a printout would
    // start, empty, and no search for more.
    m_countKnown = true;
  } else {
    // With a page area to fill, a worker finds the remaining page starts and reports through
    // pagesFound while pages are also laid out here on demand.
    m_scanner = new PageScanner(text, first, m_geometry, this);
    connect(m_scanner, &PageScanner::pagesFound, this, &CPrintPreview::OnPagesFound);
  }
  Relayout();
}

void CPrintPreview::OnPagesFound() {
  if (!m_scanner) return;
  const std::vector<int64_t>& found = m_scanner->Starts();
  // The worker and the pages laid out here agree (only the new ones are
  // taken); the worker's list is whole.
  if (m_scanner->IsComplete()) m_starts = found;
  else if (found.size() > m_starts.size()) m_starts.insert(m_starts.end(), found.begin() + static_cast<std::ptrdiff_t>(m_starts.size()), found.end());
  NoteSize(m_scanner->Smallest());
  if (m_scanner->IsComplete()) {
    m_countKnown = true;
    // A complete but empty list still leaves one page, starting at 0, so KnownPages() - 1 stays a
    // valid index.
    if (m_starts.empty()) m_starts.assign(1, 0);
  }
  // A jump asked for beyond the known pages is made once that page is found, or, once the count is
  // known, to the last page: a request for page 50 of a 30-page text ends on page 30.
  if (m_pendingTarget >= 0 && (m_pendingTarget < KnownPages() || m_countKnown)) {
    const int target = std::min(m_pendingTarget, KnownPages() - 1);
    m_pendingTarget = -1;
    if (target != m_current) {
      m_current = target;
      Relayout();
      return;
    }
  }
  // Keeps the current page within the pages known after this report.
  m_current = std::min(m_current, KnownPages() - 1);
  UpdateControls();
}

void CPrintPreview::EnsureStart(int index) {
  if (!m_view) return;
  const TextBuffer& text = m_view->buffer();
  // Pages are laid out here one after another from the last known start until `index` has a start
  // or the end is found.
  while (static_cast<int>(m_starts.size()) <= index && !m_countKnown) {
    const PageStep step = LayOutPage(text, m_starts.back(), &m_measure, nullptr, m_geometry.rcTwips, m_geometry.fit);
    // A step that is not certain stops without marking the count known; the worker's reports
    // supply the rest.
    if (!step.certain) return;
    NoteSize(step.pointSize);
    // A failed layout or a page that reaches the end of the text makes the current last start the
    // final page.
    if (step.failed || step.next >= text.length()) {
      m_countKnown = true;
      return;
    }
    m_starts.push_back(step.next);
  }
}

QImage CPrintPreview::PageImage(int page) {
  const int index = page - 1;
  if (!m_view || index < 0) return {};
  EnsureStart(index);
  // Pages past those known return a null image; PaintCanvas then stops drawing at that slot.
  if (index >= KnownPages()) return {};
  auto it = m_cache.find(index);
  if (it != m_cache.end()) return it->second;

  const QSize pagePx = m_geometry.pagePixels;
  // The image is the page at screen scale, at least 1x1: a 4960x7016 page at scale 0.1 gives
  // 496x702.
  const QSize size(std::max(1, static_cast<int>(std::lround(pagePx.width() * m_scale))),
                   std::max(1, static_cast<int>(std::lround(pagePx.height() * m_scale))));
  // The image carries the printer's resolution, so type is measured as on the printer, and the
  // painter's scale maps the page's device pixels onto the smaller image.
  QImage image = ImageAtResolution(size, m_geometry.dpi);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(double(size.width()) / pagePx.width(), double(size.height()) / pagePx.height());
    if (!m_geometry.rcTwips.isEmpty())
      NoteSize(LayOutPage(m_view->buffer(), m_starts[static_cast<size_t>(index)], &image, &painter, m_geometry.rcTwips,
                          m_geometry.fit)
                   .pointSize);
  }
  if (m_cache.size() >= kCachedPages) {
    // Drop the page farthest from the ones shown.
    auto far = std::max_element(m_cache.begin(), m_cache.end(), [this](const auto& a, const auto& b) {
      return std::abs(a.first - m_current) < std::abs(b.first - m_current);
    });
    m_cache.erase(far);
  }
  m_cache.emplace(index, image);
  return image;
}

void CPrintPreview::NoteSize(double pointSize) {
  // Sizes of 0 or less, as rich-text pages report, are ignored; m_smallest only ever falls.
  if (pointSize > 0 && (m_smallest <= 0 || pointSize < m_smallest)) m_smallest = pointSize;
}

QString CPrintPreview::SizeText() const {
  if (m_smallest <= 0) return {};
  // Tenths of a point, rounded down: never more than what prints.
  const double tenths = std::floor(m_smallest * 10.0 + 1e-6) / 10.0;
  return QStringLiteral("Smallest type %1 pt").arg(tenths, 0, 'f', 1);
}

QString CPrintPreview::PageCountText() const {
  if (m_countKnown) return QStringLiteral("Page %1 of %2").arg(CurrentPage()).arg(KnownPages());
  return QStringLiteral("Page %1 of at least %2").arg(CurrentPage()).arg(KnownPages());
}

void CPrintPreview::GoToPage(int page) {
  int index = std::max(page, 1) - 1;
  // Only up to two pages past the current one are laid out here: from page 1, typing 100 lays out
  // to page 3, shows it and leaves index 99 pending for OnPagesFound.
  EnsureStart(std::min(index, m_current + 2));
  if (index >= KnownPages()) {
    if (!m_countKnown) m_pendingTarget = index;
    index = KnownPages() - 1;
  } else {
    m_pendingTarget = -1;
  }
  if (index != m_current) {
    m_current = index;
    Relayout();
  } else {
    UpdateControls();
  }
}

void CPrintPreview::NextPage() { GoToPage(CurrentPage() + 1); }
void CPrintPreview::PrevPage() { GoToPage(CurrentPage() - 1); }
void CPrintPreview::FirstPage() { GoToPage(1); }
void CPrintPreview::LastPage() {
  // Before the count is known: the last page known so far, then the last one once found.
  GoToPage(m_countKnown ? KnownPages() : std::numeric_limits<int>::max());
}

void CPrintPreview::SetTwoPages(bool two) {
  if (two == m_twoPages) return;
  m_twoPages = two;
  // The choice is kept for the run so the next preview opens with it.
  SetPreviewPagesForRun(two ? 2 : 1);
  Relayout();
}

void CPrintPreview::SetZoom(ZoomMode mode, int percent) {
  m_zoomMode = mode;
  // The percent is clamped even in the fit modes, where it goes unused.
  m_percent = std::clamp(percent, ZoomSteps().front(), ZoomSteps().back());
  Relayout();
}

double CPrintPreview::EffectivePercent() const {
  // Converts screen pixels per printer pixel back to percent of real size: scale 0.08 at 1200 dpi
  // on a 96 dpi screen is 0.08 * 1200 / 96 * 100 = 100 %.
  return m_scale * m_geometry.dpi / std::max(1, logicalDpiX()) * 100.0;
}

void CPrintPreview::ZoomIn() {
  const double now = EffectivePercent();
  // The half-percent slack skips a step the zoom already sits on; a fit showing 63 % zooms in to
  // 75.
  for (int step : ZoomSteps())
    if (step > now + 0.5) return SetZoom(ZoomMode::Percent, step);
  SetZoom(ZoomMode::Percent, ZoomSteps().back());
}

void CPrintPreview::ZoomOut() {
  const double now = EffectivePercent();
  const auto& steps = ZoomSteps();
  for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    if (*it < now - 0.5) return SetZoom(ZoomMode::Percent, *it);
  SetZoom(ZoomMode::Percent, steps.front());
}

void CPrintPreview::Print() {
  // accept() closes a dialog that ShowPrintPreview deletes on close, so the command and its
  // context are copied first; the timer runs Print after the preview has closed, and not at all if
  // the view has gone.
  std::function<void()> print = m_print;
  QObject* context = m_view;
  accept();
  if (print && context) QTimer::singleShot(0, context, print);
}

bool CPrintPreview::eventFilter(QObject* watched, QEvent* event) {
  // The fits follow the area the pages are shown in.
  if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
      m_zoomMode != ZoomMode::Percent)
    Relayout();
  // The page box takes digits only: + and - zoom as they do anywhere in the preview.
  if (watched == m_pageBox && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl and Alt combinations are left to the line edit and the shortcuts.
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      if (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus) {
        key->key() == Qt::Key_Plus ? ZoomIn() : ZoomOut();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CPrintPreview::Relayout() {
  const int n = PagesShown();
  const QSize page = m_geometry.pagePixels;
  // The area without scroll bars: a fit does not change with them.
  const QSize vp = m_scroll->maximumViewportSize();
  double scale = 0;
  switch (m_zoomMode) {
    case ZoomMode::FitPage:
      // Example: a 900x650 viewport and a 4960x7016 page, one page shown: width gives (900 - 32) /
      // 4960 = 0.175, height (650 - 32) / 7016 = 0.088; the smaller wins.
      scale = std::min(double(vp.width() - 2 * kMargin - (n - 1) * kGap) / (n * page.width()),
                       double(vp.height() - 2 * kMargin) / page.height());
      break;
    case ZoomMode::FitWidth: {
      // The vertical scroll bar's width is set aside because a page fitted to the width is usually
      // taller than the view.
      const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
      scale = double(vp.width() - bar - 2 * kMargin - (n - 1) * kGap) / (n * page.width());
      break;
    }
    case ZoomMode::Percent:
      scale = m_percent / 100.0 * logicalDpiX() / std::max(1, m_geometry.dpi);
      break;
  }
  // A viewport smaller than the margins gives a scale of zero or below; 0.01 keeps every image
  // size positive.
  scale = std::max(scale, 0.01);
  // Cached images hold one scale only, so a new scale drops them all.
  if (std::abs(scale - m_scale) > 1e-9) m_cache.clear();
  m_scale = scale;

  const int pw = static_cast<int>(std::lround(page.width() * m_scale));
  const int ph = static_cast<int>(std::lround(page.height() * m_scale));
  QSize canvas(2 * kMargin + n * pw + (n - 1) * kGap, 2 * kMargin + ph);
  // A fitted page is centred in the whole viewport; in the other modes the canvas is at least as
  // wide as the viewport, so the pages stay centred horizontally.
  if (m_zoomMode == ZoomMode::FitPage) canvas = canvas.expandedTo(vp);
  else canvas.setWidth(std::max(canvas.width(), m_scroll->viewport()->width()));
  m_canvas->resize(canvas);
  m_canvas->update();
  UpdateControls();
  PrefetchNext();
}

void CPrintPreview::UpdateControls() {
  m_countLabel->setText(PageCountText());
  m_sizeLabel->setText(SizeText());
  // A number the user is typing stays until Enter.
  if (!m_pageBox->isModified()) m_pageBox->setText(QString::number(CurrentPage()));
  // Next and Last stay enabled while the count is unknown, since more pages may follow.
  const bool atEnd = m_countKnown && m_current + 1 >= KnownPages();
  m_first->setEnabled(m_current > 0);
  m_prev->setEnabled(m_current > 0);
  m_next->setEnabled(!atEnd);
  m_last->setEnabled(!atEnd);
  m_two->setText(m_twoPages ? QStringLiteral("&One Page") : QStringLiteral("&Two Page"));
  const double pct = EffectivePercent();
  m_zoomIn->setEnabled(pct < ZoomSteps().back() - 0.5);
  m_zoomOut->setEnabled(pct > ZoomSteps().front() + 0.5);
  const int zoomIndex = m_zoomMode == ZoomMode::FitPage ? 0
                        : m_zoomMode == ZoomMode::FitWidth ? 1
                                                           : m_zoomBox->findData(m_percent);
  m_zoomBox->setCurrentIndex(zoomIndex);
}

void CPrintPreview::PrefetchNext() {
  // The next pages are drawn while the user looks at these, so paging on is quick.
  const int first = m_current;
  QTimer::singleShot(0, this, [this, first] {
    // Skipped if the user has paged on or the preview is hidden before the timer fires.
    if (first != m_current || !isVisible()) return;
    // The pages right after those shown: page 2 when page 1 is shown alone, pages 3 and 4 when
    // pages 1 and 2 are shown.
    for (int i = 0; i < PagesShown(); ++i) PageImage(m_current + PagesShown() + i + 1);
  });
}

void CPrintPreview::PaintCanvas(QPainter& painter, const QRect& exposed) {
  painter.fillRect(exposed, palette().color(QPalette::Dark));
  const int n = PagesShown();
  const QSize page = m_geometry.pagePixels;
  const int pw = static_cast<int>(std::lround(page.width() * m_scale));
  const int ph = static_cast<int>(std::lround(page.height() * m_scale));
  const int total = n * pw + (n - 1) * kGap;
  // Pages are centred on the canvas, but never closer than kMargin to its edge.
  const int x0 = std::max(kMargin, (m_canvas->width() - total) / 2);
  const int y0 = std::max(kMargin, (m_canvas->height() - ph) / 2);
  for (int i = 0; i < n; ++i) {
    const int index = m_current + i;
    EnsureStart(index);
    if (index >= KnownPages()) break;
    const QRect r(x0 + i * (pw + kGap), y0, pw, ph);
    // The rectangle grown by the 3-pixel shadow is tested, so a page whose shadow alone is exposed
    // is still repainted.
    if (!r.adjusted(-2, -2, 4, 4).intersects(exposed)) continue;
    painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 90));
    const QImage image = PageImage(index + 1);
    // A null image, as for a page with no view behind it, leaves a white sheet.
    if (image.isNull()) painter.fillRect(r, Qt::white);
    else painter.drawImage(r.topLeft(), image);
    painter.setPen(Qt::black);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

CPrintPreview* ShowPrintPreview(TextView& view, const CDocPrefs& prefs, std::function<void()> print,
                                QWidget* parent) {
  // The printer and paper Print will use, so that the sheets shown are the ones that arrive.
  QPrinter printer(QPrinter::HighResolution);
  OnPreparePrinting(printer, prefs);
  const PageGeometry geometry = PageGeometryFor(printer, prefs.GetMargins(), prefs.m_bFitToSheet != 0);
  auto* preview = new CPrintPreview(view, geometry, std::move(print), parent ? parent : view.window());
  preview->setAttribute(Qt::WA_DeleteOnClose);
  // The preview opens at the size of the window it covers; open() returns at once, and the dialog
  // is deleted when it closes.
  if (QWidget* owner = preview->parentWidget()) preview->resize(owner->window()->size());
  preview->open();
  return preview;
}

}  // namespace tv

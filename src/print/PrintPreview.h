// Print Preview: the pages of a printout on screen before they go to paper,
// laid out exactly as printing lays them out (the same page loop, margins,
// paper and orientation), one or two pages side by side, with zoom, paging,
// a page number box, Print and Close.
//
// It opens at once whatever the size of the report: only the pages shown (and
// the next ones, ahead of the user) are laid out and drawn, on demand, while a
// worker finds where every page begins. Until it has found the last one the
// page count reads "Page n of at least k", then "Page n of m".
#pragma once

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "print/PreviewPages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QToolBar;
class QAction;

namespace tv {

class CDocPrefs;
class TextView;

// The view's print preparation for the preview: the printer Print will use
// (SetUpJobPrinter: the queue and its paper) with the document's device-mode
// record over it, so the preview shows the sheets that print.
void OnPreparePrinting(QPrinter& printer, const CDocPrefs& prefs);

// The number of pages the preview shows side by side when it opens: the
// profile's "Settings"/"PreviewPages" (0 or 1: one page, 2: two), read once
// per run; a choice made in a preview holds for the rest of the run.
int PreviewPagesForRun();
void SetPreviewPagesForRun(int pages);

class CPrintPreview : public QDialog {
  Q_OBJECT
 public:
  enum class ZoomMode { FitPage, FitWidth, Percent };

  // Previews the whole text of `view` on pages of `geometry`; `print` (may be
  // empty) runs the Print command after the preview has closed.
  CPrintPreview(TextView& view, const PageGeometry& geometry, std::function<void()> print,
                QWidget* parent = nullptr);
  ~CPrintPreview() override;

  // ---- what is shown --------------------------------------------------------
  int CurrentPage() const { return m_current + 1; }       // the first page shown, from 1
  int KnownPages() const { return static_cast<int>(m_starts.size()); }
  bool IsPageCountKnown() const { return m_countKnown; }
  // "Page n of m", or "Page n of at least k" while the count is not known.
  QString PageCountText() const;
  // "Smallest type 8.5 pt": the smallest size a page known so far prints at
  // (pages fitted to the sheet print smaller); empty for rich text.
  QString SizeText() const;
  double SmallestPointSize() const { return m_smallest; }
  // Where each known page starts in the text.
  const std::vector<int64_t>& PageStarts() const { return m_starts; }
  int PagesShown() const { return m_twoPages ? 2 : 1; }
  ZoomMode Zoom() const { return m_zoomMode; }
  // Device pixels of the page to screen pixels.
  double Scale() const { return m_scale; }
  // The page `page` (from 1) as drawn at the current zoom (laid out on demand).
  QImage PageImage(int page);

  // ---- commands -------------------------------------------------------------
  void GoToPage(int page);  // from 1; beyond the pages known so far it goes there once they are
  void NextPage();
  void PrevPage();
  void FirstPage();
  void LastPage();          // the last page; before the count is known, the last one known
                            // so far and then the last page once it is found
  void SetTwoPages(bool two);
  void SetZoom(ZoomMode mode, int percent = 100);
  void ZoomIn();
  void ZoomOut();
  void Print();             // closes the preview and runs the Print command

  // Zoom steps in percent of the paper's real size.
  static const std::vector<int>& ZoomSteps();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Canvas;
  void BuildToolBar();
  void Restart();
  void OnPagesFound();
  void EnsureStart(int index);
  void Relayout();
  void UpdateControls();
  void PrefetchNext();
  double EffectivePercent() const;
  void PaintCanvas(QPainter& painter, const QRect& exposed);
  void NoteSize(double pointSize);

  TextView* m_view;
  PageGeometry m_geometry;
  std::function<void()> m_print;
  QImage m_measure;  // lays pages out at the printer's resolution

  std::vector<int64_t> m_starts;
  bool m_countKnown = false;
  double m_smallest = 0;  // points; 0 while no fixed-pitch page is known
  int m_current = 0;
  int m_pendingTarget = -1;  // a page asked for before it was known (index)
  PageScanner* m_scanner = nullptr;

  bool m_twoPages = false;
  ZoomMode m_zoomMode = ZoomMode::FitPage;
  int m_percent = 100;
  double m_scale = 0.1;
  std::map<int, QImage> m_cache;  // drawn pages at m_scale, by index

  QToolBar* m_toolBar = nullptr;
  QLineEdit* m_pageBox = nullptr;
  QLabel* m_countLabel = nullptr;
  QLabel* m_sizeLabel = nullptr;
  QComboBox* m_zoomBox = nullptr;
  QAction* m_first = nullptr;
  QAction* m_prev = nullptr;
  QAction* m_next = nullptr;
  QAction* m_last = nullptr;
  QAction* m_two = nullptr;
  QAction* m_zoomIn = nullptr;
  QAction* m_zoomOut = nullptr;
  QScrollArea* m_scroll = nullptr;
  Canvas* m_canvas = nullptr;
};

// The Print Preview command (57609) for a document's view: the preview over
// the document's print preferences, window-modal over `parent`, deleted when
// it closes. `print` runs the document's Print command.
CPrintPreview* ShowPrintPreview(TextView& view, const CDocPrefs& prefs, std::function<void()> print,
                                QWidget* parent);

}  // namespace tv

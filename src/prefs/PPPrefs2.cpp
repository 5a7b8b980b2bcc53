/*
 * Builds the Document page: a product combo above a list of that product's filter descriptions,
 * and a group with read-only and maximized check boxes and a split-size field. The constructor
 * reads the two flags from the settings. OnInitDialog selects the stored product, fills the list,
 * turns the split size into text and exchanges all three values into the controls. OnApply reads
 * them back and checks the split size first, so a refused size leaves every setting of the page
 * unwritten.
 */
#include "prefs/PPPrefs2.h"

#include "core/AppSettings.h"
#include "prefs/PrefsRules.h"
#include "prefs/PrefsWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace tv {

CPPPrefs2::CPPPrefs2(CAppSettings& settings, QWidget* parent)
    : PropertyPage(QStringLiteral("Document"), parent), m_settings(settings),
      m_bReadOnly(settings.GetOpenReadOnly()), m_bOpenMaximized(settings.GetOpenChildMaximized()) {
  auto* filters = new QGroupBox(QStringLiteral(" File &Filters"), this);
  m_product = new QComboBox(filters);
  NameControl(m_product, kIdProduct);
  // The combo's row numbers are the product indices that FilterDescriptions and the stored product
  // filter both use.
  for (const std::string& name : prefs::ProductNames()) m_product->addItem(QString::fromStdString(name));
  m_product->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  m_filters = new QListWidget(filters);
  NameControl(m_filters, kIdFilterList);
  m_filters->setSelectionMode(QAbstractItemView::NoSelection);
  m_filters->setSortingEnabled(false);
  // Wide and tall enough for the longest list without scrolling.
  const QFontMetrics fm(m_filters->font());
  int widest = 0;
  // Every description of products 0 to 2 is measured, so the list is wide enough for any product's
  // list and not just the one shown. Each of the three indices must therefore yield a list, since
  // the result is dereferenced without a check.
  for (int i = 0; i < 3; ++i) {
    const auto lines = prefs::FilterDescriptions(i);
    for (const std::string& line : *lines)
      widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(line)));
  }
  m_filters->setMinimumWidth(widest + fm.averageCharWidth() * 4);
  // This leaves room for nine line spacings plus one line height, which is about ten rows.
  m_filters->setMinimumHeight(fm.lineSpacing() * 9 + fm.height());
  auto* inFilters = new QVBoxLayout(filters);
  inFilters->addWidget(m_product, 0, Qt::AlignLeft);
  inFilters->addWidget(m_filters, 1);

  auto* documents = new QGroupBox(QStringLiteral(" &Documents "), this);
  m_readOnly = new QCheckBox(QStringLiteral("Open as read-&only"), documents);
  NameControl(m_readOnly, kIdReadOnly);
  m_openMaximized = new QCheckBox(QStringLiteral("Open ma&ximized"), documents);
  NameControl(m_openMaximized, kIdOpenMaximized);
  auto* splitLabel = new QLabel(QStringLiteral("&Split File Size (MB)"), documents);
  m_splitSize = new QLineEdit(documents);
  NameControl(m_splitSize, kIdSplitSize);
  splitLabel->setBuddy(m_splitSize);
  // This is about twelve digits wide plus one line height for the frame.
  m_splitSize->setMaximumWidth(fm.horizontalAdvance(QLatin1Char('0')) * 12 + fm.height());
  auto* inDocuments = new QGridLayout(documents);
  inDocuments->addWidget(m_readOnly, 0, 0, 1, 2);
  inDocuments->addWidget(m_openMaximized, 1, 0, 1, 2);
  inDocuments->addWidget(splitLabel, 2, 0);
  inDocuments->addWidget(m_splitSize, 2, 1);
  inDocuments->setRowStretch(3, 1);
  inDocuments->setColumnStretch(2, 1);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(filters, 1);
  layout->addWidget(documents, 0);

  // currentIndexChanged passes the new row straight to FillFilterList as the product index.
  connect(m_product, &QComboBox::currentIndexChanged, this, &CPPPrefs2::FillFilterList);
  connect(m_splitSize, &QLineEdit::textEdited, this, [this] { SetModified(); });
}

void CPPPrefs2::OnInitDialog() {
  PropertyPage::OnInitDialog();
  const int32_t product = m_settings.GetProductFilter();
  // A stored value outside 0 to 2 leaves the combo with no selection (index -1), and
  // FillFilterList(-1) then leaves the list as it was.
  m_product->setCurrentIndex(product >= 0 && product <= 2 ? product : -1);
  FillFilterList(m_product->currentIndex());
  // This is set before the exchange below so that the field shows the stored size.
  m_strSplitSize = QString::number(m_settings.GetSplitSize());
  DoDataExchange(false);
}

void CPPPrefs2::DoDataExchange(bool save) {
  ExchangeCheck(save, m_readOnly, m_bReadOnly);
  ExchangeCheck(save, m_openMaximized, m_bOpenMaximized);
  ExchangeText(save, m_splitSize, m_strSplitSize);
}

void CPPPrefs2::FillFilterList(int index) {
  const auto lines = prefs::FilterDescriptions(index);
  // An index with no descriptions returns before the clear, so the list keeps its old rows.
  if (!lines) return;
  m_filters->clear();
  for (const std::string& line : *lines) m_filters->addItem(QString::fromStdString(line));
}

bool CPPPrefs2::OnApply() {
  DoDataExchange(true);
  // A split size that is not a whole number of megabytes in range would turn
  // splitting off or change it silently: it is refused before anything of the
  // page is written.
  const std::optional<int32_t> split = prefs::CheckSplitSize(m_strSplitSize.toStdString());
  if (!split) {
    Refuse(QString::fromStdString(prefs::SplitSizeMessage()), m_splitSize);
    return false;
  }
  NoteWrite(m_settings.SetOpenReadOnly(m_bReadOnly));
  NoteWrite(m_settings.SetOpenChildMaximized(m_bOpenMaximized));
  // This is written without NoteWrite. With no product selected, it stores -1.
  m_settings.SetProductFilter(m_product->currentIndex());
  NoteWrite(m_settings.SetSplitSize(*split));
  return true;
}

}  // namespace tv

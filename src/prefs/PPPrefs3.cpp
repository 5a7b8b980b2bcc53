/*
 * Builds the Printing page: a copies field with an up-down control, portrait and landscape radio
 * buttons, four margin fields in inches and a fit-to-sheet check box. The constructor reads
 * copies, orientation and fit from the settings. OnInitDialog adds the margins as text, exchanges
 * every value into the controls and only then sets the spin's range and position. OnApply reads
 * the controls back and refuses bad copies before anything is written. It then writes copies,
 * orientation and fit, and writes the four margins only if all of them pass.
 */
#include "prefs/PPPrefs3.h"

#include "core/AppSettings.h"
#include "prefs/PrefsWidgets.h"
#include "prefs/UpDownCtrl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tv {

CPPPrefs3::CPPPrefs3(CAppSettings& settings, QWidget* parent)
    : PropertyPage(QStringLiteral("Printing"), parent), m_settings(settings),
      m_strCopies(QString::number(settings.GetPrintCopies())),
      m_nOrientation(settings.GetOrientation() - 1),
      m_bFit(settings.GetFitToSheet() != 0) {
  const QFontMetrics fm(font());
  const int digit = fm.horizontalAdvance(QLatin1Char('0'));

  auto* copiesLabel = new QLabel(QStringLiteral("Number of copies"), this);
  m_copies = new QLineEdit(this);
  NameControl(m_copies, kIdCopies);
  // Only digits get through, and an empty field is allowed too. The number's range is left to
  // CheckCopies on apply.
  m_copies->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_copies));
  m_copies->setAlignment(Qt::AlignRight);
  m_copies->setFixedWidth(digit * 5 + fm.height());
  copiesLabel->setBuddy(m_copies);
  m_spin = new UpDownCtrl(this);
  NameControl(m_spin, kIdCopiesSpin);
  // The spin is tied to the copies field, but OnApply stores the spin's position rather than the
  // field's text, once that text has passed CheckCopies.
  m_spin->SetBuddy(m_copies);
  m_spin->setFixedWidth(fm.height() + 4);
  m_spin->setFixedHeight(m_copies->sizeHint().height());

  auto* orientation = new QGroupBox(QStringLiteral(" Orientation "), this);
  m_portrait = new QRadioButton(QStringLiteral("&Portrait"), orientation);
  NameControl(m_portrait, kIdPortrait);
  m_landscape = new QRadioButton(QStringLiteral("La&ndscape"), orientation);
  NameControl(m_landscape, kIdLandscape);
  m_orientation = new QButtonGroup(this);
  // The button ids are 0-based while the stored orientation is 1-based: stored 1 maps to portrait
  // (id 0) and stored 2 to landscape (id 1), and OnApply adds the 1 back.
  m_orientation->addButton(m_portrait, 0);
  m_orientation->addButton(m_landscape, 1);
  auto* inOrientation = new QVBoxLayout(orientation);
  inOrientation->addWidget(m_portrait);
  inOrientation->addWidget(m_landscape);
  inOrientation->addStretch(1);

  auto* margins = new QGroupBox(QStringLiteral(" Margins (inches) "), this);
  auto* inMargins = new QGridLayout(margins);
  // Each call puts a label and its field side by side: logical column 0 fills grid columns 0 and
  // 1, and logical column 1 fills columns 2 and 3. The field is wide enough for a text like 00.000
  // followed by a quote mark.
  auto addMargin = [&](const char* label, int id, int row, int column) {
    auto* text = new QLabel(QString::fromLatin1(label), margins);
    auto* edit = new QLineEdit(margins);
    NameControl(edit, id);
    edit->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("00.000 \"")) + fm.height());
    text->setBuddy(edit);
    inMargins->addWidget(text, row, column * 2);
    inMargins->addWidget(edit, row, column * 2 + 1);
    return edit;
  };
  m_left = addMargin("&Left:", kIdLeft, 0, 0);
  m_right = addMargin("&Right:", kIdRight, 0, 1);
  m_top = addMargin("&Top:", kIdTop, 1, 0);
  m_bottom = addMargin("&Bottom:", kIdBottom, 1, 1);
  inMargins->setRowStretch(2, 1);

  m_fit = new QCheckBox(QStringLiteral("&Fit report page to sheet"), this);
  NameControl(m_fit, kIdFitToSheet);
  m_fit->setToolTip(QStringLiteral("A report page wider or longer than the sheet prints smaller, whole on one "
                                   "sheet; when off, its long lines wrap and it runs onto more sheets"));

  auto* copiesRow = new QHBoxLayout;
  copiesRow->addWidget(copiesLabel);
  copiesRow->addSpacing(fm.averageCharWidth());
  copiesRow->addWidget(m_copies);
  copiesRow->addSpacing(0);
  copiesRow->addWidget(m_spin);
  copiesRow->setSpacing(0);
  copiesRow->addStretch(1);
  auto* groups = new QHBoxLayout;
  groups->addWidget(orientation, 0);
  groups->addWidget(margins, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(copiesRow);
  layout->addLayout(groups);
  layout->addWidget(m_fit);
  layout->addStretch(1);

  // Only the orientation buttons, copies edits and spin steps mark the page modified here. The
  // margin fields and the fit box have no such connection in this constructor.
  connect(m_orientation, &QButtonGroup::buttonClicked, this, [this] { SetModified(); });
  connect(m_copies, &QLineEdit::textEdited, this, [this] { SetModified(); });
  connect(m_spin, &UpDownCtrl::aboutToChange, this, [this] { SetModified(); });
}

QLineEdit* CPPPrefs3::MarginEdit(prefs::MarginSide side) const {
  switch (side) {
    case prefs::MarginSide::kLeft:
      return m_left;
    case prefs::MarginSide::kTop:
      return m_top;
    case prefs::MarginSide::kRight:
      return m_right;
    case prefs::MarginSide::kBottom:
      return m_bottom;
  }
  // This is reached only for a side value outside the four cases, and then Refuse gets no field.
  return nullptr;
}

void CPPPrefs3::OnInitDialog() {
  PropertyPage::OnInitDialog();
  const Rect margins = m_settings.GetMargins();
  m_strLeft = QString::fromStdString(prefs::FormatMarginText(margins.left));
  m_strTop = QString::fromStdString(prefs::FormatMarginText(margins.top));
  m_strRight = QString::fromStdString(prefs::FormatMarginText(margins.right));
  m_strBottom = QString::fromStdString(prefs::FormatMarginText(margins.bottom));
  DoDataExchange(false);
  // This is set after the exchange, and its position is taken from the settings directly, not from
  // m_strCopies.
  m_spin->SetRange(prefs::kMinCopies, prefs::kMaxCopies);
  m_spin->SetPos(m_settings.GetPrintCopies());
}

void CPPPrefs3::DoDataExchange(bool save) {
  // The length limit is set each time values are loaded into the page, before the copies text goes
  // in.
  if (!save) m_copies->setMaxLength(prefs::kCopiesMaxChars);
  ExchangeText(save, m_copies, m_strCopies);
  if (save) {
    m_nOrientation = m_orientation->checkedId();  // -1 when neither is checked
  } else {
    // An exclusive group cannot uncheck its button by itself.
    m_orientation->setExclusive(false);
    // A stored value other than 0 or 1 leaves both buttons unchecked. Applying then reads
    // checkedId -1 and stores -1 + 1 = 0.
    m_portrait->setChecked(m_nOrientation == 0);
    m_landscape->setChecked(m_nOrientation == 1);
    m_orientation->setExclusive(true);
  }
  ExchangeText(save, m_left, m_strLeft);
  ExchangeText(save, m_right, m_strRight);
  ExchangeText(save, m_top, m_strTop);
  ExchangeText(save, m_bottom, m_strBottom);
  if (save) m_bFit = m_fit->isChecked();
  else m_fit->setChecked(m_bFit);
}

bool CPPPrefs3::OnApply() {
  DoDataExchange(true);
  // A refused copies count returns here, before any setting of this page is written.
  if (!prefs::CheckCopies(m_strCopies.toStdString())) {
    Refuse(QString::fromLatin1(prefs::kInvalidCopiesMessage), nullptr);
    return false;
  }
  NoteWrite(m_settings.SetPrintCopies(m_spin->GetPos()));
  NoteWrite(m_settings.SetOrientation(m_nOrientation + 1));
  NoteWrite(m_settings.SetFitToSheet(m_bFit ? 1 : 0));
  // Copies and orientation stay written when a margin is refused; the margins
  // are written only all four together.
  const prefs::MarginCheck check =
      prefs::CheckMargins(m_strLeft.toStdString(), m_strTop.toStdString(), m_strRight.toStdString(),
                          m_strBottom.toStdString());
  if (!check.ok) {
    // The message and the field that is handed over both come from the side named in check.failed.
    Refuse(QString::fromLatin1(prefs::MarginMessage(check.failed)), MarginEdit(check.failed));
    return false;
  }
  // The values written are the ones CheckMargins parsed, not the page's raw text.
  NoteWrite(m_settings.SetMargins(Rect{check.left, check.top, check.right, check.bottom}));
  return true;
}

}  // namespace tv

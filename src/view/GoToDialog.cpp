/*
 * Turns what the user types into a page, a line or a section, and runs the dialog around that.
 * ParseGoTo builds a GoToRequest: a bare number takes the kind of the checked radio button, a
 * p/page or l/line prefix names its own kind, and any other text is matched against the section
 * titles. CGoToDlg holds the radio buttons, the field with title completion, a hint and an error
 * label. accept parses with the current choice and hands a good request to the caller's Go. The
 * dialog stays open, showing the text, while the parse error or Go's reason is non-empty.
 */
#include "view/GoToDialog.h"

#include "richedit/view/AltKeyGuard.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tv {

namespace {

// "p 12", "page12", "Line 300": the kind the prefix names and the number.
bool PrefixedNumber(const QString& text, GoToKind* kind, int64_t* number) {
  static const QRegularExpression re(QStringLiteral("^(p|pg|page|l|ln|line)\\s*(\\d+)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return false;
  bool ok = false;
  *number = m.captured(2).toLongLong(&ok);
  *kind = m.captured(1).at(0).toLower() == QLatin1Char('p') ? GoToKind::Page : GoToKind::Line;
  // Too many digits for a 64-bit number fail toLongLong, so the text is not taken as a prefixed
  // number and is searched for as a title instead.
  return ok;
}

// Collapses spaces and folds case, so "Part  ONE" and "part one" compare equal.
QString Simplified(const QString& s) { return s.simplified().toCaseFolded(); }

}  // namespace

GoToRequest ParseGoTo(const QString& input, GoToKind numbers, const QStringList& titles) {
  GoToRequest r;
  const QString text = input.simplified();
  if (text.isEmpty()) {
    r.error = QStringLiteral("Type a page number, a line number or the name of a section.");
    return r;
  }
  bool isNumber = false;
  const int64_t n = text.toLongLong(&isNumber);
  // With Section chosen, a bare number such as "12" skips this test and the prefix test, and is
  // looked up as a title.
  if (isNumber && numbers != GoToKind::Section) {
    r.kind = numbers;
    r.number = n;
  } else if (!isNumber && PrefixedNumber(text, &r.kind, &r.number)) {
    // a page or a line named by its prefix
  } else {
    // A section: its whole title, else the one title that holds the text.
    r.kind = GoToKind::Section;
    const QString want = Simplified(text);
    QList<int> holding;
    for (int i = 0; i < titles.size(); ++i) {
      const QString t = Simplified(titles[i]);
      // An exact title wins at once, so a repeated title resolves to its first index; a title that
      // only contains the text is counted.
      if (t == want) {
        r.section = i;
        return r;
      }
      if (t.contains(want)) holding << i;
    }
    // Two titles holding the text, e.g. "Intro" in "Intro A" and "Intro B", give the error below
    // rather than a guess.
    if (holding.size() == 1) {
      r.section = holding.front();
    } else if (holding.isEmpty()) {
      r.error = titles.isEmpty() ? QStringLiteral("This report has no sections: type a page or a line number.")
                                 : QStringLiteral("No section is named \"%1\".").arg(text);
    } else {
      r.error = QStringLiteral("%1 sections hold \"%2\": type more of the name.").arg(holding.size()).arg(text);
    }
    return r;
  }
  // toLongLong accepts a sign, so "0" or "-3" with Page chosen reaches this check and is refused.
  if (r.number < 1) r.error = QStringLiteral("Pages and lines are counted from 1.");
  return r;
}

CGoToDlg::CGoToDlg(const QStringList& titles, Go go, QWidget* parent)
    : QDialog(parent), m_titles(titles), m_go(std::move(go)) {
  setWindowTitle(QStringLiteral("Go To"));
  auto* what = new QGroupBox(QStringLiteral("Go to what"), this);
  m_page = new QRadioButton(QStringLiteral("&Page"), what);
  m_line = new QRadioButton(QStringLiteral("&Line"), what);
  m_section = new QRadioButton(QStringLiteral("&Section"), what);
  // Without titles Section can't be chosen, and SetKind falls back to Page.
  m_section->setEnabled(!titles.isEmpty());
  auto* whatLayout = new QVBoxLayout(what);
  whatLayout->addWidget(m_page);
  whatLayout->addWidget(m_line);
  whatLayout->addWidget(m_section);
  m_page->setChecked(true);

  m_field = new QLineEdit(this);
  m_field->setObjectName(QStringLiteral("goToField"));
  if (!titles.isEmpty()) {
    QStringList names = titles;  // a title a report repeats is offered once
    names.removeDuplicates();
    auto* completer = new QCompleter(names, m_field);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    m_field->setCompleter(completer);
  }
  auto* fieldLabel = new QLabel(QStringLiteral("&Enter a number or a section:"), this);
  fieldLabel->setBuddy(m_field);
  m_hint = new QLabel(this);
  m_error = new QLabel(this);
  m_error->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* goButton = buttons->addButton(QStringLiteral("&Go To"), QDialogButtonBox::AcceptRole);
  goButton->setDefault(true);
  buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* right = new QVBoxLayout;
  right->addWidget(fieldLabel);
  right->addWidget(m_field);
  right->addWidget(m_hint);
  right->addWidget(m_error);
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(what);
  top->addLayout(right, 1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(buttons);
  for (QRadioButton* b : {m_page, m_line, m_section})
    connect(b, &QRadioButton::toggled, this, [this] {
      UpdateHint();
      m_field->setFocus();
    });
  // An error stays shown until the user edits the text, since setText from code does not emit
  // textEdited.
  connect(m_field, &QLineEdit::textEdited, this, [this] { m_error->clear(); });
  UpdateHint();
  GuardAltKeys(this);
  resize(460, sizeHint().height());
  m_field->setFocus();  // typing goes straight into the field
}

void CGoToDlg::SetKind(GoToKind kind) {
  (kind == GoToKind::Line ? m_line : kind == GoToKind::Section && m_section->isEnabled() ? m_section : m_page)
      ->setChecked(true);
}

GoToKind CGoToDlg::Kind() const {
  return m_line->isChecked() ? GoToKind::Line : m_section->isChecked() ? GoToKind::Section : GoToKind::Page;
}

void CGoToDlg::SetRanges(const QString& pages, const QString& lines) {
  m_pages = pages;
  m_lines = lines;
  UpdateHint();
}

QString CGoToDlg::ErrorText() const { return m_error->text(); }

void CGoToDlg::UpdateHint() {
  const GoToKind k = Kind();
  // The page and line hints stay empty until SetRanges supplies them.
  m_hint->setText(k == GoToKind::Page ? m_pages
                  : k == GoToKind::Line ? m_lines
                                        : QStringLiteral("%1 sections: type part of a title").arg(m_titles.size()));
}

void CGoToDlg::accept() {
  const GoToRequest r = ParseGoTo(m_field->text(), Kind(), m_titles);
  // An empty Go counts as done; a non-empty reason keeps the dialog open with the field selected,
  // so the next typing replaces it.
  const QString why = r.ok() ? (m_go ? m_go(r) : QString()) : r.error;
  if (!why.isEmpty()) {
    m_error->setText(why);
    m_field->selectAll();
    m_field->setFocus();
    return;
  }
  QDialog::accept();
}

}  // namespace tv

// Find and Replace dialogs: gather the options, keep the process's last search
// for Find Next (F3), and drive the active TextView's search and replace.
#include "richedit/view/FindReplaceDialog.h"

#include "richedit/view/AltKeyGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <climits>

#include "richedit/view/TextView.h"

namespace tv {

// One instance for the whole process, made on first use and shared by every dialog and view.
FindOptions& lastFind() {
  static FindOptions last;
  return last;
}

FindReplaceDialog::FindReplaceDialog(Mode mode, QWidget* parent) : QDialog(parent), mode_(mode) {
  setWindowTitle(mode == Mode::Find ? tr("Find") : tr("Replace"));
  // Modeless, so the text stays usable while the dialog is open.
  setModal(false);

  // Fields and options on the left, the buttons down the right (made in
  // this order, which is also the order Tab goes through them).
  auto* left = new QVBoxLayout;
  left->addLayout(makeFields());
  left->addLayout(makeOptions());
  notice_ = new QLabel(this);
  notice_->setWordWrap(true);
  left->addWidget(notice_);
  left->addStretch();
  auto* top = new QHBoxLayout(this);
  top->addLayout(left, 1);
  top->addLayout(makeButtons());

  // F3 inside the dialog does the same as the Find Next button.
  auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
  connect(f3, &QShortcut::activated, this, &FindReplaceDialog::findNext);
  // Editing the search text clears any old notice and re-checks which buttons may be pressed.
  connect(what_, &QLineEdit::textChanged, this, [this] {
    notice_->clear();
    updateButtons();
  });

  // The dialog opens with the last search filled in, overriding the defaults set while building
  // the widgets.
  const FindOptions& last = lastFind();
  what_->setText(last.what);
  matchCase_->setChecked(last.matchCase);
  wholeWord_->setChecked(last.wholeWord);
  (last.down ? down_ : up_)->setChecked(true);
  updateButtons();
  GuardAltKeys(this);  // Alt+N with Find Next greyed must not type an "n"
}

QGridLayout* FindReplaceDialog::makeFields() {
  auto* fields = new QGridLayout;
  what_ = new QLineEdit(this);
  auto* whatLabel = new QLabel(tr("Fi&nd what:"), this);
  whatLabel->setBuddy(what_);
  fields->addWidget(whatLabel, 0, 0);
  fields->addWidget(what_, 0, 1);
  // The replacement field exists only in Replace mode; elsewhere with_ stays null, which is why
  // setReplaceText checks it.
  if (mode_ == Mode::Replace) {
    with_ = new QLineEdit(this);
    auto* withLabel = new QLabel(tr("Re&place with:"), this);
    withLabel->setBuddy(with_);
    fields->addWidget(withLabel, 1, 0);
    fields->addWidget(with_, 1, 1);
  }
  return fields;
}

QHBoxLayout* FindReplaceDialog::makeOptions() {
  wholeWord_ = new QCheckBox(tr("Match &whole word only"), this);
  matchCase_ = new QCheckBox(tr("Match &case"), this);
  auto* checks = new QVBoxLayout;
  checks->addWidget(wholeWord_);
  checks->addWidget(matchCase_);
  // The all-reports box exists only in Find mode; in Replace mode allReports_ stays null and
  // allReports() returns false.
  if (mode_ == Mode::Find) {
    allReports_ = new QCheckBox(tr("Find All in all &open reports"), this);
    allReports_->setObjectName(QStringLiteral("findAllReports"));
    checks->addWidget(allReports_);
  }

  auto* direction = new QGroupBox(tr("Direction"), this);
  up_ = new QRadioButton(tr("&Up"), direction);
  down_ = new QRadioButton(tr("&Down"), direction);
  down_->setChecked(true);
  auto* dirLayout = new QHBoxLayout(direction);
  dirLayout->addWidget(up_);
  dirLayout->addWidget(down_);

  auto* options = new QHBoxLayout;
  options->addLayout(checks);
  options->addWidget(direction);
  return options;
}

QVBoxLayout* FindReplaceDialog::makeButtons() {
  findNext_ = new QPushButton(tr("&Find Next"), this);
  // As the default button, Find Next is pressed by Enter in the search field.
  findNext_->setDefault(true);
  connect(findNext_, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(findNext_);
  // findAll_, replace_ and replaceAll_ are made only in their own modes; updateButtons checks for
  // them or for the mode before touching them.
  if (mode_ == Mode::Find) {
    findAll_ = new QPushButton(tr("Find A&ll"), this);
    buttons->addWidget(findAll_);
    connect(findAll_, &QPushButton::clicked, this, &FindReplaceDialog::findAll);
  }
  if (mode_ == Mode::Replace) {
    replace_ = new QPushButton(tr("&Replace"), this);
    replaceAll_ = new QPushButton(tr("Replace &All"), this);
    buttons->addWidget(replace_);
    buttons->addWidget(replaceAll_);
    connect(replace_, &QPushButton::clicked, this, &FindReplaceDialog::replace);
    connect(replaceAll_, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
  }
  buttons->addWidget(cancel);
  buttons->addStretch();
  return buttons;
}

void FindReplaceDialog::setView(TextView* view) {
  // Every connection from the old view to this dialog is dropped before the new view's signals are
  // connected.
  if (view_) disconnect(view_, nullptr, this, nullptr);
  view_ = view;
  if (view_) {
    connect(view_, &TextView::readOnlyChanged, this, &FindReplaceDialog::updateButtons);
    // When the view is destroyed, the buttons are re-checked.
    connect(view_, &QObject::destroyed, this, &FindReplaceDialog::updateButtons);
  }
  updateButtons();
}

void FindReplaceDialog::setViewProvider(std::function<TextView*()> provider) {
  provider_ = std::move(provider);
  updateButtons();
}

// A provider, when set, takes precedence over the view given to setView.
TextView* FindReplaceDialog::view() const { return provider_ ? provider_() : view_.data(); }

TextView* FindReplaceDialog::currentView() {
  TextView* v = view();
  // Switching to the provider's view through setView moves the readOnlyChanged connection to it,
  // so the Replace buttons follow the active view.
  if (provider_ && v != view_) setView(v);  // follow the active view's read-only changes
  return v;
}

void FindReplaceDialog::setFindText(const QString& text) { what_->setText(text); }
QString FindReplaceDialog::findText() const { return what_->text(); }
void FindReplaceDialog::setReplaceText(const QString& text) {
  if (with_) with_->setText(text);
}
void FindReplaceDialog::setAllReports(bool all) {
  if (allReports_) allReports_->setChecked(all);
}
bool FindReplaceDialog::allReports() const { return allReports_ && allReports_->isChecked(); }
QString FindReplaceDialog::notice() const { return notice_->text(); }

FindOptions FindReplaceDialog::options() const {
  FindOptions o;
  o.what = what_->text();
  o.matchCase = matchCase_->isChecked();
  o.wholeWord = wholeWord_->isChecked();
  // Replace always works towards the end, as users of such dialogs expect.
  o.down = mode_ == Mode::Replace || down_->isChecked();
  return o;
}

void FindReplaceDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // On showing, the dialog catches up with whichever view is active now.
  currentView();
  updateButtons();
}

void FindReplaceDialog::updateButtons() {
  const bool haveText = !what_->text().isEmpty();
  TextView* v = view();
  const bool haveView = v != nullptr;
  findNext_->setEnabled(haveText && haveView);
  if (findAll_) findAll_->setEnabled(haveText && haveView);
  if (mode_ == Mode::Replace) {
    const bool writable = haveView && !v->isReadOnly();
    replace_->setEnabled(haveText && writable);
    replaceAll_->setEnabled(haveText && writable);
  }
  // Replace mode pins the direction to Down and greys Up, matching options(), which always
  // searches downwards there.
  if (mode_ == Mode::Replace) {
    up_->setEnabled(false);
    down_->setChecked(true);
  }
}

void FindReplaceDialog::showNotice(const QString& text) {
  notice_->setText(text);
  // A beep is given only for notices that begin with the translated "Cannot", such as the
  // not-found message.
  if (!text.isEmpty() && text.startsWith(tr("Cannot"))) QApplication::beep();
}

bool FindReplaceDialog::findNext() {
  TextView* v = currentView();
  if (!v || what_->text().isEmpty()) return false;
  // The options are stored before searching, so F3 repeats this search in any view.
  lastFind() = options();
  return findAndTell(v);
}

bool FindReplaceDialog::findAndTell(TextView* v) {
  bool wrapped = false;
  // The temporary connection sets the local flag if the view reports wrapping during findNext; it
  // is removed right after the call, before the local goes out of scope.
  const QMetaObject::Connection c = connect(v, &TextView::findWrapped, this, [&wrapped] { wrapped = true; });
  const bool found = v->findNext(lastFind());
  disconnect(c);
  if (!found)
    showNotice(tr("Cannot find \"%1\".").arg(what_->text()));
  else if (wrapped)
    showNotice(lastFind().down ? tr("Passed the end; continued from the beginning.")
                               : tr("Passed the beginning; continued from the end."));
  else
    showNotice(QString());
  return found;
}

bool FindReplaceDialog::replace() {
  TextView* v = currentView();
  if (!v || v->isReadOnly() || what_->text().isEmpty()) return false;
  lastFind() = options();
  // The first press finds; a press with the match selected replaces it and moves on.
  if (v->selectionMatches(lastFind())) v->replaceSelection(with_->text());
  return findAndTell(v);
}

void FindReplaceDialog::findAll() {
  TextView* v = currentView();
  if (!v || what_->text().isEmpty()) return;
  lastFind() = options();
  showNotice(QString());
  // The dialog itself does not search here; it hands the options to whoever handles the request.
  if (allReports())
    emit findAllReportsRequested(lastFind());
  else
    emit findAllRequested(v, lastFind());
}

qint64 FindReplaceDialog::replaceAll() {
  TextView* v = currentView();
  if (!v || v->isReadOnly() || what_->text().isEmpty()) return 0;
  lastFind() = options();
  // A negative count means the user cancelled; the count is capped at INT_MAX for tr's %n, which
  // takes an int.
  const qint64 n = v->replaceAll(lastFind(), with_->text());
  if (n < 0)
    showNotice(tr("Replace All cancelled; nothing was replaced."));
  else if (n == 0)
    showNotice(tr("Cannot find \"%1\".").arg(what_->text()));
  else
    showNotice(tr("%n replacement(s) made.", nullptr, int(qMin<qint64>(n, INT_MAX))));
  return n;
}

}  // namespace tv

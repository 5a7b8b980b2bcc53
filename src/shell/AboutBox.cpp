// The About box: the About command runs it modally and destroys it.
#include "shell/AboutBox.h"

#include "shell/DialogUnits.h"
#include "shell/ProgramIcon.h"
#include "shell/ShellStrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv {

// Builds the whole box in the constructor. Every gap and minimum size goes through
// DialogUnitsToPixels, so the layout grows and shrinks with the dialog's font.
CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About"));
  // CustomizeWindowHint turns off the default title-bar hints, so only the title, system menu and
  // close button listed here appear.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(ProgramIcon());

  // The picture button: the program's 32 x 32 picture on a flat button.
  m_picture = new QPushButton(this);
  m_picture->setObjectName(QStringLiteral("picture"));
  m_picture->setFlat(true);
  m_picture->setIcon(QIcon(ProgramIconPixmap(32)));
  m_picture->setIconSize(QSize(32, 32));
  // The button is 32 x 32 dialog units but never under 40 x 40 pixels, so the 32-pixel picture
  // always has room. With an average width base of 6 and a height of 13, it comes to (32*6+2)/4 =
  // 48 by (32*13+4)/8 = 52.
  m_picture->setFixedSize(DialogUnitsToPixels(*this, 32, 32).expandedTo(QSize(40, 40)));
  // With TabFocus, a click on the picture does not take the focus away from OK.
  m_picture->setFocusPolicy(Qt::TabFocus);
  m_picture->setToolTip(QStringLiteral("Credits"));
  connect(m_picture, &QPushButton::clicked, this, &CAboutBox::OnPictureClicked);

  m_version = new QLabel(QString::fromStdString(str::VersionLine()), this);
  m_version->setObjectName(QStringLiteral("version"));
  QFont versionFont = m_version->font();
  versionFont.setBold(true);
  m_version->setFont(versionFont);
  m_notice = new QLabel(QString::fromLatin1(str::kNoticeLine), this);
  m_notice->setObjectName(QStringLiteral("notice"));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  // The stretches above and below the lines centre them vertically beside the picture.
  texts->addStretch(1);
  texts->addWidget(m_version);
  texts->addSpacing(DialogUnitsToPixels(*this, 0, 4).height());
  texts->addWidget(m_notice);
  texts->addStretch(1);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  // This stretch keeps OK at the top of its column.
  buttons->addStretch(1);

  auto* row = new QHBoxLayout(this);
  const QSize margin = DialogUnitsToPixels(*this, 7, 7);
  row->setContentsMargins(margin.width(), margin.height(), margin.width(), margin.height());
  row->setSpacing(margin.width() * 2);
  row->addWidget(m_picture, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  row->addLayout(buttons);

  setMinimumSize(DialogUnitsToPixels(*this, 261, 68));
  // Focus goes to OK, so pressing Enter or Space right after opening closes the box.
  ok->setFocus();
}

// Shows the credits line in a modal box parented to the About box, with the same title-bar hints,
// and returns when that box closes.
void CAboutBox::OnPictureClicked() {
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(str::kAppTitle),
                  QString::fromLatin1(str::kCreditsLine), QMessageBox::Ok, this,
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
  box.exec();
}

}  // namespace tv

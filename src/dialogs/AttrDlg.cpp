// File Properties: the texts are filled once, when the dialog is built; the
// file is opened read-only just long enough to read its time and size.
#include "dialogs/AttrDlg.h"

#include "docview/FilePath.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The order is flag order: entry i labels flag i and gets the object name of id kIdReadOnly + i;
// the & marks each box's shortcut letter.
const char* const kBoxTexts[4] = {"&Read Only", "&Hidden", "&System", "&Archive"};

// The object name of a control id, for example kIdSize 1053 gives "ctl1053", so the labels and
// boxes can be looked up by name.
QString IdName(int id) { return QStringLiteral("ctl%1").arg(id); }

}  // namespace

namespace tv {

CAttrDlg::CAttrDlg(const QString& path, const QString& attributes, QWidget* parent)
    : QDialog(parent), m_path(path), m_attributes(attributes) {
  // Flag i is 1 only when character i of the text is '1'; any other character, or a text shorter
  // than four such as "1", leaves the rest at 0.
  for (int i = 0; i < 4; ++i) m_flags[i] = (i < attributes.size() && attributes[i] == QLatin1Char('1')) ? 1 : 0;

  setWindowTitle(QStringLiteral("File Properties"));
  setObjectName(QStringLiteral("dlg139"));

  auto* grid = new QGridLayout;
  // Only the value column stretches, so the captions keep their width and the values take any
  // spare room.
  grid->setColumnStretch(1, 1);
  // Top-aligned so the caption stays beside the first line of a wrapped path.
  grid->addWidget(new QLabel(QStringLiteral("File Name:")), 0, 0, Qt::AlignTop);
  m_pathLabel = new QLabel;
  m_pathLabel->setObjectName(IdName(kIdPath));
  m_pathLabel->setWordWrap(true);
  // A long path breaks anywhere, not only at blanks, so it never widens the dialog.
  m_pathLabel->setMinimumWidth(380);
  m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(m_pathLabel, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Last Write:")), 1, 0);
  m_lastWriteLabel = new QLabel;
  m_lastWriteLabel->setObjectName(IdName(kIdLastWrite));
  grid->addWidget(m_lastWriteLabel, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("File Size:")), 2, 0);
  m_sizeLabel = new QLabel;
  m_sizeLabel->setObjectName(IdName(kIdSize));
  grid->addWidget(m_sizeLabel, 2, 1);

  auto* boxes = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    m_boxes[i] = new QCheckBox(QString::fromLatin1(kBoxTexts[i]));
    m_boxes[i]->setObjectName(IdName(kIdReadOnly + i));
    m_boxes[i]->setChecked(m_flags[i] != 0);
    // Disabled: the boxes only mirror the attribute text and nothing writes a change back.
    m_boxes[i]->setEnabled(false);
    boxes->addWidget(m_boxes[i]);
  }
  boxes->addStretch(1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(boxes);
  layout->addWidget(buttons);

  m_pathLabel->setText(DisplayPath(m_path));
  FillFileTexts();
}

QString CAttrDlg::PathText() const { return m_pathLabel->text(); }
QString CAttrDlg::LastWriteText() const { return m_lastWriteLabel->text(); }
QString CAttrDlg::SizeText() const { return m_sizeLabel->text(); }

void CAttrDlg::FillFileTexts() {
  // The whole path, however long: a cut path would name another file or none.
  const QByteArray name = EncodePath(m_path);
  std::int64_t size = -1;
  // An empty encoded name skips the open, so the size stays -1 and the time label stays empty.
  const int fd = name.isEmpty() ? -1 : ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
      std::tm local{};
      const std::time_t t = st.st_mtime;
      // When localtime_r fails, the time stays blank but the size read by fstat is still shown.
      if (::localtime_r(&t, &local)) m_lastWriteLabel->setText(FormatLastWrite(local));
      size = st.st_size;
    }
    ::close(fd);
  }
  // An unreadable file leaves the time blank and shows the failed size query.
  m_sizeLabel->setText(FormatSize(size));
}

QString CAttrDlg::FormatLastWrite(const std::tm& local) {
  char buf[64];
  // tm_year counts from 1900 and tm_mon from 0, so tm_mon 11 prints as month 12.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d  %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min);
  return QString::fromLatin1(buf);
}

QString CAttrDlg::FormatSize(std::int64_t size) {
  char buf[32];
  // The value is printed as given, so -1 reads "-1 bytes".
  std::snprintf(buf, sizeof buf, "%ld bytes", static_cast<long>(size));
  return QString::fromLatin1(buf);
}

QString CAttrDlg::AttributeText(const QString& path) {
  const QByteArray name = EncodePath(path);
  struct stat st {};
  // An empty name or a failed stat reports no attribute at all.
  if (name.isEmpty() || ::stat(name.constData(), &st) != 0) return QStringLiteral("0000");
  // access() returns nonzero when writing is refused for any reason, and that counts as read-only.
  const bool readOnly = ::access(name.constData(), W_OK) != 0;
  const bool hidden = FileNameOf(path).startsWith(QLatin1Char('.'));
  // Positions 2 and 3 (system, archive) always stay '0'.
  QString text(QStringLiteral("0000"));
  if (readOnly) text[0] = QLatin1Char('1');
  if (hidden) text[1] = QLatin1Char('1');
  return text;
}

}  // namespace tv

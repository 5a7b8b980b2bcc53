// The help window. It shows the suite's help page when that file exists and
// the program's own page otherwise, and in both cases scrolls to the anchor
// named after the topic number.
#include "shell/HelpWindow.h"

#include "shell/ProgramIcon.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace tv {

namespace {
const QString kOwnPage = QStringLiteral("qrc:/tvshell/help.html");
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  InitShellResources();
  setWindowTitle(QStringLiteral("TVEdit32 Help"));
  setWindowIcon(ProgramIcon());
  // The help window never keeps the program running once the main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);

  m_browser = new QTextBrowser(this);
  m_browser->setOpenExternalLinks(true);
  m_browser->setFrameShape(QFrame::NoFrame);
  m_browser->document()->setDocumentMargin(14);

  auto* bar = new QToolBar(this);
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"),
                                 m_browser, &QTextBrowser::backward);
  QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward),
                                    QStringLiteral("Forward"), m_browser, &QTextBrowser::forward);
  bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"), this,
                 [this] {
                   QUrl top = m_browser->source();
                   top.setFragment(QStringLiteral("0"));
                   m_browser->setSource(top);
                 });
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

  m_notice = new QLabel(this);
  m_notice->setWordWrap(true);
  m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_notice->setContentsMargins(8, 5, 8, 5);
  m_notice->setAutoFillBackground(true);
  QPalette notePalette = m_notice->palette();
  notePalette.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xd6));
  notePalette.setColor(QPalette::WindowText, QColor(0x40, 0x33, 0x10));
  m_notice->setPalette(notePalette);
  m_notice->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(m_notice);
  layout->addWidget(m_browser, 1);
  resize(680, 720);
}

void HelpWindow::ShowTopic(const QString& path, int topic) {
  const QFileInfo file(path);
  const bool suiteHelp = !path.isEmpty() && file.isAbsolute() && file.isFile() && file.isReadable();
  QUrl url;
  if (suiteHelp) {
    url = QUrl::fromLocalFile(file.absoluteFilePath());
    m_ownPage = false;
    m_notice->hide();
  } else {
    url = QUrl(kOwnPage);
    m_ownPage = true;
    // Without a suite there is no suite help to miss (the start-up log says so);
    // a suite that names a help file which is not there is worth a line.
    if (file.isAbsolute()) {
      const QString where =
          QStringLiteral("The suite's help was not found at %1. Showing TVEdit32's own help.").arg(path);
      m_notice->setText(where);
      m_notice->setToolTip(where);
      m_notice->show();
    } else {
      m_notice->hide();
    }
  }
  url.setFragment(QString::number(topic));
  if (m_browser->source().adjusted(QUrl::RemoveFragment) == url.adjusted(QUrl::RemoveFragment)) {
    m_browser->setSource(url);
    m_browser->scrollToAnchor(QString::number(topic));
  } else {
    m_browser->setSource(url);
  }
}

QString HelpWindow::CurrentSource() const { return m_browser->source().toString(); }

}  // namespace tv

#include "docview/SendMail.h"

#include "docview/CommandTarget.h"
#include "docview/MessageBox.h"
#include "docview/Prompts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tv {

namespace {

const char* const kMailFailed = "Mail failed to send message.";

// What tells the user why: the helper's own messages ("xdg-email: ...")
// rather than the shell's noise of the programs it tried, else its last words.
QString LastLines(const QString& text, int count) {
  QStringList lines = text.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const QStringList own = lines.filter(QRegularExpression(QStringLiteral("^xdg-email:")));
  if (!own.isEmpty()) lines = own;
  if (lines.size() > count) lines = lines.mid(lines.size() - count);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString MailProgram() { return QStandardPaths::findExecutable(QStringLiteral("xdg-email")); }

void UpdateSendMail(CmdUI& ui, const QString& path) { ui.Enable(!path.isEmpty() && !MailProgram().isEmpty()); }

QString MailFailureText(int exitCode, const QString& helperOutput) {
  QString text = QString::fromLatin1(kMailFailed);
  const QString said = LastLines(helperOutput, 10);
  if (!said.isEmpty())
    text += QStringLiteral("\n\n") + said;
  else if (exitCode != 0)
    text += QStringLiteral("\n\nxdg-email ended with exit code %1.").arg(exitCode);
  return text;
}

void SendFileByMail(const QString& path, const QString& subject) {
  const QString program = MailProgram();
  if (program.isEmpty() || path.isEmpty()) return;
  const QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject,
                              QStringLiteral("--attach"), QFileInfo(path).absoluteFilePath()};
  if (!AppPrompts().StartMail(program, arguments)) ShowMessage(QString::fromLatin1(kMailFailed), QMessageBox::Warning);
}

void RunMailHelper(const QString& program, const QStringList& arguments) {
  // The helper may wait for the mail client it starts: it runs beside the
  // viewer, and its end is looked at when it comes. What it says goes to a
  // file, not a pipe: the mail client inherits the descriptor and must not
  // die of a closed pipe once the helper is gone.
  auto* process = new QProcess(QCoreApplication::instance());
  auto* said = new QTemporaryFile(process);
  process->setProgram(program);
  process->setArguments(arguments);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  if (said->open())
    process->setStandardErrorFile(said->fileName());
  else
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    ShowMessage(MailFailureText(0, process->errorString()), QMessageBox::Warning);
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::finished, process, [process, said](int exitCode, QProcess::ExitStatus status) {
    QString text;
    if (said->isOpen() && said->seek(0)) text = QString::fromLocal8Bit(said->read(64 * 1024));
    process->deleteLater();
    if (status == QProcess::NormalExit && exitCode == 0) return;
    ShowMessage(MailFailureText(status == QProcess::NormalExit ? exitCode : -1, text), QMessageBox::Warning);
  });
  process->start();
}

}  // namespace tv

/*
 * Default prompts: each chooser runs the caller's prepared dialog modally and hands back its
 * result, and Go To and File Properties first get the fixed dialog frame. The reload question goes
 * through ShowMessage, so a hook or the message log can answer it as well. Save progress is a
 * status-bar ProgressTask behind the ProgressPrompt interface. AppPrompts returns the host's
 * prompts whenever a host exists, which lets a test host replace every dialog here.
 */
#include "docview/Prompts.h"

#include "docview/AppHost.h"
#include "docview/DialogWindow.h"
#include "docview/FilePath.h"
#include "docview/MessageBox.h"
#include "docview/SendMail.h"
#include "progress/ProgressTask.h"

#include <QFileDialog>
#include <QFontDialog>

#include <algorithm>

namespace tv {

namespace {

// The save's progress as a task of the status bar: the bar shows once the save
// has run for half a second, and Esc cancels it.
class StatusProgress : public ProgressPrompt {
 public:
  // The task gets the file's text and the byte total; Step only forwards, and its false result
  // means Esc was pressed.
  StatusProgress(const QString& text, int64_t total) : m_task(text, total) {}
  bool Step(int64_t done) override { return m_task.Step(done); }

 private:
  ProgressTask m_task;
};

}  // namespace

int Prompts::ChooseFileToOpen(QFileDialog& dialog) { return dialog.exec(); }

int Prompts::ChooseSaveAsPath(QFileDialog& dialog) { return dialog.exec(); }

// The owner goes unused because the progress shows in the status bar, not in a window of its own.
std::unique_ptr<ProgressPrompt> Prompts::SaveProgress(const QString& text, int64_t total, QWidget* /*owner*/) {
  return std::make_unique<StatusProgress>(text, total);
}

bool Prompts::ChooseFont(QFont& start, QFont& chosen, QWidget* owner) {
  QFontDialog dialog(start, owner);
  dialog.setWindowTitle(QStringLiteral("Font"));
  // The dialog shows sizes in whole points: 10.5 shows, and comes back, as 11.
  start = dialog.currentFont();
  // chosen is filled even when the dialog is cancelled; only the return value tells the caller
  // whether to use it.
  const bool accepted = dialog.exec() == QDialog::Accepted;
  chosen = dialog.selectedFont();
  return accepted;
}

void Prompts::ShowFileProperties(QDialog& dialog) {
  UseDialogWindow(dialog);
  dialog.exec();
}

int Prompts::ChoosePrinter(QDialog& dialog) { return dialog.exec(); }
int Prompts::RunGoTo(QDialog& dialog) {
  UseDialogWindow(dialog);
  return dialog.exec();
}

int Prompts::ChoosePageSetup(QDialog& dialog) { return dialog.exec(); }

bool Prompts::AskReloadChanged(const QString& path, QWidget* owner) {
  MessageRequest request;
  request.text = QStringLiteral("%1\nhas changed on disk since it was loaded, and its text here has been edited.\n\n"
                                "Load the report again (your edits are lost), or keep your edited text?")
                     .arg(DisplayPath(path));
  request.caption = QString::fromLatin1(kAppCaption);
  request.icon = QMessageBox::Question;
  request.buttons = QMessageBox::Yes | QMessageBox::No;
  // No is the default, so pressing Enter keeps the user's edits rather than discarding them.
  request.defaultButton = QMessageBox::No;
  // Only the labels change; the answer is still Yes (Reload) or No (Keep mine), as compared below.
  request.buttonTexts = {{QMessageBox::Yes, QStringLiteral("&Reload")}, {QMessageBox::No, QStringLiteral("&Keep mine")}};
  return ShowMessage(request, owner) == QMessageBox::Yes;
}

bool Prompts::StartMail(const QString& program, const QStringList& arguments) {
  // Always reports a start: a helper that fails to start or ends badly is reported later by the
  // handlers RunMailHelper connects.
  RunMailHelper(program, arguments);
  return true;
}

Prompts& AppPrompts() {
  // Built on the first call, and used only while no host exists.
  static Prompts real;
  AppHost* host = AppHost::Instance();
  return host ? host->GetPrompts() : real;
}

}  // namespace tv

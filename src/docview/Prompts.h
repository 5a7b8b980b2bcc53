// Prompts: every question the program puts to the user in a dialog of its own
// (not a plain message box, see MessageBox.h): the File Open and Save As
// choosers, the progress of a long save, the font chooser, File Properties,
// whether to reload an edited report that changed on disk, the mail helper that
// Send starts, the Print, Go To and Page Setup dialogs. The default shows the real dialogs; a test
// installs its own on the application host, which answers in place of a person.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QDialog;
class QFileDialog;
class QFont;
class QWidget;

namespace tv {

// A long piece of work that the user may cancel.
class ProgressPrompt {
 public:
  virtual ~ProgressPrompt() = default;
  // Shows how far the work has come; false once the user has cancelled it.
  virtual bool Step(int64_t done) = 0;
};

class Prompts {
 public:
  Prompts() = default;
  virtual ~Prompts() = default;
  Prompts(const Prompts&) = delete;
  Prompts& operator=(const Prompts&) = delete;

  // File Open: runs the prepared dialog modally and returns its result
  // (QDialog::Accepted with a file selected, or Rejected).
  virtual int ChooseFileToOpen(QFileDialog& dialog);
  // Save As: the same for the prepared Save As dialog, whose accept() refuses
  // the report's own path and stays open, as it would on screen.
  virtual int ChooseSaveAsPath(QFileDialog& dialog);
  // The progress of saving `total` bytes, `text` naming the file. The default
  // is a task of the status bar (progress/ProgressTask.h): a bar once the save
  // has run for half a second, cancelled with Esc.
  virtual std::unique_ptr<ProgressPrompt> SaveProgress(const QString& text, int64_t total, QWidget* owner);
  // Set Font: starts at `start`, which comes back as the dialog showed it (the
  // dialog may round the size to whole points); false when cancelled, else
  // `chosen` is the user's choice.
  virtual bool ChooseFont(QFont& start, QFont& chosen, QWidget* owner);
  // File Properties: shows the prepared dialog modally.
  virtual void ShowFileProperties(QDialog& dialog);
  // Send: starts the mail helper with these arguments, beside the program (the
  // default tells the user itself when the helper fails later); false when it
  // could not start.
  virtual bool StartMail(const QString& program, const QStringList& arguments);
  // A report edited in its window has changed on disk: true to load it again
  // (the edits are lost), false to keep the edited text ("Keep mine").
  virtual bool AskReloadChanged(const QString& path, QWidget* owner);
  // Print: runs the prepared Print dialog (a QPrintDialog over the job's
  // printer) modally and returns its result (QDialog::Accepted or Rejected).
  virtual int ChoosePrinter(QDialog& dialog);
  // Go To: runs the prepared Go To dialog modally and returns its result.
  virtual int RunGoTo(QDialog& dialog);
  // Page Setup: runs the prepared Page Setup dialog (a QPageSetupDialog over a
  // printer that carries the document's settings) modally; its result.
  virtual int ChoosePageSetup(QDialog& dialog);
};

// The prompts of the running application host (AppHost::GetPrompts), or the
// default ones when no host runs.
Prompts& AppPrompts();

}  // namespace tv

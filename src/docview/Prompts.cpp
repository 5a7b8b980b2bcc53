#include "docview/Prompts.h"

#include "docview/AppHost.h"
#include "docview/MessageBox.h"
#include "docview/SendMail.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QProgressDialog>

#include <algorithm>

namespace tv {

namespace {

class NoProgress : public ProgressPrompt {
 public:
  bool Step(int64_t) override { return true; }
};

class ProgressDialog : public ProgressPrompt {
 public:
  ProgressDialog(const QString& text, int64_t total, QWidget* owner)
      : m_total(std::max<int64_t>(total, 1)), m_dialog(text, QStringLiteral("Cancel"), 0, 1000, owner) {
    m_dialog.setWindowTitle(QString::fromLatin1(kAppCaption));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(0);
    m_dialog.setValue(0);
  }
  bool Step(int64_t done) override {
    m_dialog.setValue(static_cast<int>(done * 1000 / m_total));
    return !m_dialog.wasCanceled();
  }

 private:
  int64_t m_total;
  QProgressDialog m_dialog;
};

}  // namespace

int Prompts::ChooseFileToOpen(QFileDialog& dialog) { return dialog.exec(); }

int Prompts::ChooseSaveAsPath(QFileDialog& dialog) { return dialog.exec(); }

std::unique_ptr<ProgressPrompt> Prompts::SaveProgress(const QString& text, int64_t total, QWidget* owner) {
  if (total < kSaveProgressFrom) return std::make_unique<NoProgress>();
  return std::make_unique<ProgressDialog>(text, total, owner);
}

bool Prompts::ChooseFont(QFont& start, QFont& chosen, QWidget* owner) {
  QFontDialog dialog(start, owner);
  dialog.setWindowTitle(QStringLiteral("Font"));
  // The dialog shows sizes in whole points: 10.5 shows, and comes back, as 11.
  start = dialog.currentFont();
  const bool accepted = dialog.exec() == QDialog::Accepted;
  chosen = dialog.selectedFont();
  return accepted;
}

void Prompts::ShowFileProperties(QDialog& dialog) { dialog.exec(); }

int Prompts::ChoosePrinter(QDialog& dialog) { return dialog.exec(); }
int Prompts::RunGoTo(QDialog& dialog) { return dialog.exec(); }

int Prompts::ChoosePageSetup(QDialog& dialog) { return dialog.exec(); }

bool Prompts::StartMail(const QString& program, const QStringList& arguments) {
  RunMailHelper(program, arguments);
  return true;
}

Prompts& AppPrompts() {
  static Prompts real;
  AppHost* host = AppHost::Instance();
  return host ? host->GetPrompts() : real;
}

}  // namespace tv

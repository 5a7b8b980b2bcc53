// Prompts that answer instead of a person: each question goes to the function
// a test has set for it; one that no test set answers as a cancelling user
// would (no file, no font, no printer), lets a save run to its end, and starts no mail
// helper (it only records the request). No real dialog is ever shown.
#pragma once

#include "docview/Prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TestPrompts : public tv::Prompts {
 public:
  // Get the prepared dialog; return its result (QDialog::Accepted or Rejected).
  std::function<int(QFileDialog&)> openFile;
  std::function<int(QFileDialog&)> saveAs;
  // Hears each step of a save (bytes done, bytes in all); false cancels it.
  std::function<bool(int64_t done, int64_t total)> saveProgress;
  // Gets the start font in `font` and changes it to the choice; false cancels.
  std::function<bool(QFont& font, QWidget* owner)> font;
  std::function<void(QDialog&)> properties;
  // Whether the mail helper "started".
  std::function<bool(const QString& program, const QStringList& arguments)> mail;

  // Gets the prepared Print dialog (a QPrintDialog); returns its result.
  std::function<int(QDialog&)> printer;
  // Gets the prepared Go To dialog; returns its result.
  std::function<int(QDialog&)> goTo;
  // Gets the prepared Page Setup dialog (a QPageSetupDialog); returns its result.
  std::function<int(QDialog&)> pageSetup;
  // An edited report changed on disk: true reloads; unset keeps the edits.
  std::function<bool(const QString& path)> reloadChanged;
  // The paths the reload question was asked about.
  QStringList reloadQuestions;

  // Save progress prompts alive now (a save's progress ends before its failure is told).
  int saveProgressShown = 0;

  // What was asked of the mail helper when `mail` is not set.
  std::vector<QStringList> mailRequests;

  int ChooseFileToOpen(QFileDialog& dialog) override { return openFile ? openFile(dialog) : int(QDialog::Rejected); }
  int ChooseSaveAsPath(QFileDialog& dialog) override { return saveAs ? saveAs(dialog) : int(QDialog::Rejected); }
  std::unique_ptr<tv::ProgressPrompt> SaveProgress(const QString&, int64_t total, QWidget*) override {
    return std::make_unique<Progress>(this, total);
  }
  bool ChooseFont(QFont& start, QFont& chosen, QWidget* owner) override {
    chosen = start;
    return font && font(chosen, owner);
  }
  void ShowFileProperties(QDialog& dialog) override {
    if (properties) properties(dialog);
  }
  bool AskReloadChanged(const QString& path, QWidget*) override {
    reloadQuestions << path;
    return reloadChanged && reloadChanged(path);
  }
  int ChoosePrinter(QDialog& dialog) override { return printer ? printer(dialog) : int(QDialog::Rejected); }
  int RunGoTo(QDialog& dialog) override { return goTo ? goTo(dialog) : int(QDialog::Rejected); }
  int ChoosePageSetup(QDialog& dialog) override { return pageSetup ? pageSetup(dialog) : int(QDialog::Rejected); }
  bool StartMail(const QString& program, const QStringList& arguments) override {
    if (mail) return mail(program, arguments);
    mailRequests.push_back(QStringList{program} + arguments);
    return true;
  }

 private:
  class Progress : public tv::ProgressPrompt {
   public:
    Progress(TestPrompts* owner, int64_t total) : m_owner(owner), m_total(total) { ++m_owner->saveProgressShown; }
    ~Progress() override { --m_owner->saveProgressShown; }
    bool Step(int64_t done) override { return !m_owner->saveProgress || m_owner->saveProgress(done, m_total); }

   private:
    TestPrompts* m_owner;
    int64_t m_total;
  };
};

// A stand-in for the application around documents, frames and views: an MDI
// area in a main window, the settings object, prompts that answer instead of a
// person (TestPrompts), and a record of what the views told the status bar and
// which commands they sent. Tests, benchmarks and the
// screenshot programs open documents inside it without the whole program.
#pragma once

#include "core/AppSettings.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "docview/AppHost.h"
#include "docview/CommandIds.h"
#include "TestPrompts.h"

#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QSize>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct StandInHostOptions {
  QSize size{800, 600};
  bool emptyStore = true;              // start from an empty profile and settings
  std::optional<bool> childMaximized;  // unset: as the settings say
};

class StandInHost : public tv::AppHost {
 public:
  using Options = StandInHostOptions;

  explicit StandInHost(Options options = {}) : m_childMaximized(options.childMaximized) {
    if (options.emptyStore) {
      auto& reg = tv::CRegistryStore::Instance();
      reg.DeleteKey(nullptr, tv::HKEY_CURRENT_USER, tv::kProfileKey);
      reg.DeleteKey(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey);
      reg.DeleteKey(nullptr, tv::HKEY_CURRENT_USER, tv::kPageSetupKey);
    }
    settings = std::make_unique<tv::CAppSettings>();
    SetPrompts(&prompts);
    area = new QMdiArea;
    window.setCentralWidget(area);
    window.setWindowTitle(QStringLiteral("TVEdit32"));
    window.resize(options.size);
    window.show();
  }
  ~StandInHost() override {
    // Frames (and with them the views) go before the settings they read.
    delete window.takeCentralWidget();
  }

  QMdiArea* MdiArea() const override { return area; }
  QWidget* MainWindow() const override { return const_cast<QMainWindow*>(&window); }
  tv::DocManager* GetDocManager() override { return nullptr; }
  bool OpenChildMaximized() const override {
    return m_childMaximized.value_or(settings->GetOpenChildMaximized() != 0);
  }
  void SetPaneText(int paneId, const QString& text) override { panes[paneId] = text; }
  void SetMessageText(const QString& text) override { messages << text; }
  void UpdateCommandUI() override {}
  tv::CAppSettings* Settings() override { return settings.get(); }
  tv::DocumentDefaults GetDocumentDefaults() override { return settings->GetDocumentDefaults(); }
  bool LandscapeRequested() override { return settings->LandscapeRequested(); }
  bool ReadOnlyRequested() override { return settings->ReadOnlyRequested(); }
  QString TakePendingTitle() override { return QString::fromLocal8Bit(settings->TakePendingTitle().c_str()); }
  void WriteLog(const char* message) const override { settings->WriteLog(message); }
  bool RunCommand(int id) override {
    commands.push_back(id);
    if (id == tv::cmd::kToggleInsert) insert = !insert;
    return true;
  }

  TestPrompts prompts;
  QMainWindow window;
  QMdiArea* area = nullptr;
  std::unique_ptr<tv::CAppSettings> settings;
  QMap<int, QString> panes;
  QStringList messages;
  std::vector<int> commands;
  bool insert = true;

 private:
  std::optional<bool> m_childMaximized;
};

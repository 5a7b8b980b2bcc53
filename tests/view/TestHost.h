// A stand-in for the application around the views: an MDI area in a main
// window, the settings object, and a record of what the views told the status
// bar and which commands they sent.
#pragma once

#include "core/AppSettings.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "docview/AppHost.h"
#include "docview/CommandIds.h"

#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QStringList>

#include <memory>
#include <vector>

class TestHost : public tv::AppHost {
 public:
  TestHost() {
    // Every test starts from an empty profile and settings.
    auto& reg = tv::CRegistryStore::Instance();
    reg.DeleteKey(nullptr, tv::HKEY_CURRENT_USER, tv::kProfileKey);
    reg.DeleteKey(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey);
    reg.DeleteKey(nullptr, tv::HKEY_CURRENT_USER, tv::kPageSetupKey);
    settings = std::make_unique<tv::CAppSettings>();
    area = new QMdiArea;
    window.setCentralWidget(area);
    window.resize(800, 600);
    window.show();
  }
  ~TestHost() override {
    // Frames (and with them the views) go before the settings they read.
    delete window.takeCentralWidget();
  }

  QMdiArea* MdiArea() const override { return area; }
  QWidget* MainWindow() const override { return const_cast<QMainWindow*>(&window); }
  tv::DocManager* GetDocManager() override { return nullptr; }
  bool OpenChildMaximized() const override { return settings->GetOpenChildMaximized() != 0; }
  void SetPaneText(int paneId, const QString& text) override { panes[paneId] = text; }
  void SetMessageText(const QString& text) override { messages << text; }
  void UpdateCommandUI() override {}
  tv::CAppSettings* Settings() override { return settings.get(); }
  bool RunCommand(int id) override {
    commands.push_back(id);
    if (id == tv::cmd::kToggleInsert) insert = !insert;
    return true;
  }

  QMainWindow window;
  QMdiArea* area = nullptr;
  std::unique_ptr<tv::CAppSettings> settings;
  QMap<int, QString> panes;
  QStringList messages;
  std::vector<int> commands;
  bool insert = true;
};

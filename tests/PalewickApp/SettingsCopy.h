#pragma once

// One copy of the application on a desktop in Berlin at 10:00 with its gray controller over the
// data folder "/data", its settings window and its status menu, whose settings, edit, add and
// usage items open the settings window. Browsers, apps and rules are set up before `start()`;
// the copy's own code runs as tasks of its main thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/SettingsWindow.h"
#include "PalewickApp/StatusMenu.h"
#include "PalewickCore/RuleSet.h"
#include "PalewickCore/RuleStore.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"
#include "Support/CopyDesktop.h"
#include "Support/RecordingLog.h"
#include "Support/Sandbox.h"

namespace palewick::testing {

class SettingsCopy {
 public:
  static constexpr const char* chrome = "com.google.Chrome";
  static constexpr const char* safari = "com.apple.Safari";
  static constexpr const char* data = "/data";
  // youtube.com, gray from its first visit, and the app Game (com.example.Game).
  static constexpr const char* grayRightAway =
      "../Scenarios/Fixtures/controller/gray-right-away.json";
  using Permission = SimBrowsers::Permission;

  SettingsCopy() {
    startInBerlin(desktop);
    desktop.install(chrome, "Google Chrome");
    desktop.install(safari, "Safari");
    desktop.files().createFolder(data);
  }
  ~SettingsCopy() {
    statusMenu.reset();
    settings.reset();
    controller.reset();
  }
  SettingsCopy(const SettingsCopy&) = delete;
  SettingsCopy& operator=(const SettingsCopy&) = delete;

  void rules(const std::string& fixture) {
    desktop.files().writeFileAtomically(std::filesystem::path(data) / "rules.json",
                                        readFixture(fixture));
  }
  void rules(const RuleSet& rules) {
    RecordingLog quiet;
    RuleStore(data, desktop.files(), quiet).save(rules);
  }
  // A browser, launched once, with one more window showing `tab` (none: no window).
  SimWindowServer::WindowNumber browser(const char* bundleID, Permission permission,
                                        std::optional<std::string> tab) {
    if (!processes.contains(bundleID)) {
      processes[bundleID] = launchBrowser(desktop, bundleID, permission);
    }
    if (!tab) return 0;
    return openTab(desktop, *processes[bundleID], *tab);
  }
  // An app that is not a browser, launched and made frontmost.
  void app(const char* bundleID, std::optional<std::string> name) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = bundleID;
    launch.name = std::move(name);
    processes[bundleID] = desktop.launch(launch);
    desktop.activate(processes[bundleID]->processIdentifier());
  }

  void start() {
    client = &desktop.addClient();
    application = &SimUI::of(desktop).application(*client);
    driver = std::make_unique<SimUIDriver>(desktop, *application);
    onMainThread([this] {
      PlatformServices& services = client->services();
      controller =
          std::make_unique<GrayController>(services, RuleStore(data, services.files, services.log));
      settings = std::make_unique<SettingsWindow>(*controller, services, *application);
      SettingsWindow* window = settings.get();
      statusMenu = StatusMenu::make(
          *controller, services, [] {}, [window] { window->showStats(); }, [] {},
          [window](const std::optional<SiteRule>& rule) { window->show(rule); });
      auto item = application->statusBar().statusItem(ui::StatusItem::variableLength);
      auto menu = std::make_shared<ui::Menu>();
      menu->setDelegate(statusMenu);
      item->setMenu(menu);
      controller->start();
    });
    desktop.advance(1);
  }
  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }
  void show(const std::optional<SiteRule>& rule = std::nullopt) {
    onMainThread([&] { settings->show(rule); });
  }

  SettingsModel& model() { return settings->model(); }
  // The settings window's title: how the driver names it.
  std::string title() { return settings->window()->title(); }
  SimWindow& window() { return static_cast<SimWindow&>(*settings->window()); }
  std::vector<SimUIDriver::Element> elements() { return driver->elements(title()); }
  std::optional<SimUIDriver::Element> find(std::string_view label, std::string_view role = {}) {
    return driver->find(title(), label, role);
  }
  const SiteRule* rule(std::string_view host) {
    for (const auto& site : controller->rules().sites) {
      if (site.host == host) return &site;
    }
    return nullptr;
  }

  SimDesktop desktop;
  std::map<std::string, std::shared_ptr<SimProcess>> processes;
  SimClient* client = nullptr;
  SimApplication* application = nullptr;
  std::unique_ptr<SimUIDriver> driver;
  std::unique_ptr<GrayController> controller;
  std::unique_ptr<SettingsWindow> settings;
  std::shared_ptr<StatusMenu> statusMenu;
};

}  // namespace palewick::testing

#pragma once

// A copy of the application on the simulated desktop with its gray controller, started over a
// rules file, and its settings model, for the tests of the settings pages: the page under test
// is shown in a window of its own, titled `title`, that redraws after every announcement of the
// model, and `driver()` works it as a person would. Chrome runs with control allowed and shows
// `tab` in its one window, so the model may offer the front site. It is Monday 2025-03-10,
// 10:00 in Berlin.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/SettingsModel.h"
#include "PalewickCore/RuleSet.h"
#include "PalewickCore/RuleStore.h"
#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"
#include "Platform/Sim/SimWindow.h"
#include "Platform/UI/View.h"
#include "Support/CopyDesktop.h"
#include "Support/FailingFileSystem.h"
#include "Support/RecordingLog.h"

namespace palewick::testing {

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

class SettingsPageHost : public ::testing::Test {
 protected:
  static constexpr const char* title = "Settings";
  static constexpr const char* chrome = "com.google.Chrome";
  inline static const std::filesystem::path data = "/data";
  inline static const std::filesystem::path rulesFile = data / "rules.json";

  SettingsPageHost() {
    startInBerlin(desktop);
    desktop.install(chrome, "Google Chrome");
    tab = openTab(desktop, *launchBrowser(desktop, chrome), "https://www.example.org/");
    files.createFolder(data);
    client = &desktop.addClient();
  }
  ~SettingsPageHost() override {
    if (window) window->close();
    window.reset();
    model.reset();
    controller.reset();
  }

  // Writes `rules` as the rules file (none: no file), starts the controller over it and reads
  // once, then makes the model. The settings window's hook is installed: every rule change
  // reloads the model.
  SettingsModel& make(std::optional<RuleSet> rules) {
    if (rules) {
      RecordingLog quiet;
      RuleStore(data, files, quiet).save(*rules);
    }
    return makeOverFile();
  }
  // The same over whatever the rules file holds now.
  SettingsModel& makeOverFile() {
    onMainThread([this] {
      PlatformServices& services = client->services();
      controller = std::make_unique<GrayController>(services, RuleStore(data, files, services.log));
      controller->start();
    });
    desktop.advance(1);
    onMainThread([this] {
      model = std::make_unique<SettingsModel>(*controller, client->services(), application());
      controller->onRulesChange = [this] { model->reload(); };
    });
    return *model;
  }

  // Shows `body` in the stand-alone window, `size` points of content, in place of the one
  // shown before.
  void show(std::function<ui::View()> body, Size size = {560, 900}) {
    if (window) window->close();
    window = application().makeWindow(std::move(body));
    window->contentView().observe(*model);
    window->setTitle(title);
    window->setContentSize(size);
    window->setReleasedWhenClosed(true);
    window->makeKeyAndOrderFront();
    desktop.settle();
  }

  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }
  SimApplication& application() { return SimUI::of(desktop).application(*client); }
  SimUIDriver driver() { return SimUIDriver(desktop, application()); }
  Calendar calendar() { return client->services().calendar.current(); }
  Date now() { return client->services().clock.now(); }
  std::string rulesBytes() { return files.readFile(rulesFile); }
  // The rules file as the store loads it.
  RuleSet stored() {
    RecordingLog quiet;
    return RuleStore(data, files, quiet).load();
  }

  // The shown elements, and the first with `label` (and `role`).
  std::vector<SimUIDriver::Element> elements() { return driver().elements(title); }
  std::optional<SimUIDriver::Element> find(std::string_view label, std::string_view role = {}) {
    return driver().find(title, label, role);
  }
  std::optional<SimUIDriver::Element> byKey(std::string_view suffix) {
    for (auto& e : elements()) {
      if (e.key.ends_with(suffix)) return e;
    }
    return std::nullopt;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> shown;
    for (const auto& e : elements()) {
      if (e.role == "text") shown.push_back(e.label);
    }
    return shown;
  }

  SimDesktop desktop;
  FailingFileSystem files;
  SimClient* client = nullptr;
  SimWindowServer::WindowNumber tab = 0;
  std::unique_ptr<GrayController> controller;
  std::unique_ptr<SettingsModel> model;
  std::shared_ptr<ui::Window> window;
};

}  // namespace palewick::testing

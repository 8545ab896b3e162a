#pragma once

// The fixture of the settings pages' tests: one copy of the application with its gray
// controller and settings model over a data folder on `files` (which can be made to fail), and
// a stand-alone window showing one page drawn from the model, driven as a person would. The
// world begins on Saturday 2026-12-19 at 13:00 in Berlin, in US English.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/SettingsModel.h"
#include "PalewickCore/LocalDays.h"
#include "PalewickCore/RuleSet.h"
#include "PalewickCore/RuleStore.h"
#include "PalewickCore/UsageHistory.h"
#include "PalewickCore/UsageStore.h"
#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"
#include "Platform/Sim/SimWindow.h"
#include "Support/FailingFileSystem.h"
#include "Support/RecordingLog.h"

namespace palewick::testing {

class SettingsPageTest : public ::testing::Test {
 protected:
  static constexpr const char* title = "Page";
  // 2026-12-19 12:00 UTC.
  static inline const Date now = Date(819'374'400);
  static inline const std::filesystem::path data = "/data";
  static inline const std::filesystem::path rulesFile = data / "rules.json";
  static inline const std::filesystem::path historyFile = data / "history.json";

  SettingsPageTest() {
    desktop.start(now, 7200, "Europe/Berlin");
    desktop.clocks().setLocale("en_US");
    desktop.windowServer().addScreen(Rect(0, 0, 1512, 982));
    files.createFolder(data);
  }
  ~SettingsPageTest() override {
    window.reset();
    model.reset();
    controller.reset();
  }

  void writeRules(const RuleSet& rules) {
    RecordingLog quiet;
    RuleStore(data, files, quiet).save(rules);
  }
  void writeHistory(const UsageHistory& history) { UsageStore(data, files).save(history); }
  UsageHistory readHistory() { return UsageStore(data, files).load().history; }
  std::string bytes(const std::filesystem::path& path) { return files.readFile(path); }
  RuleSet storedRules() {
    RecordingLog quiet;
    return RuleStore(data, files, quiet).load();
  }

  // The key of the local day `daysAgo` days before today.
  std::string dayKey(int daysAgo) {
    const LocalDays local(desktop.clocks().current());
    return local.key(local.start(-daysAgo, desktop.clocks().now()));
  }

  // Starts the controller over the data folder, makes the model and shows the page `Page`
  // drawn from it in a window of its own.
  template <class Page>
  void show() {
    onMainThread([this] {
      controller =
          std::make_unique<GrayController>(services(), RuleStore(data, files, services().log));
      controller->start();
    });
    desktop.advance(1);
    onMainThread([this] {
      model = std::make_unique<SettingsModel>(*controller, services(), app);
      window = app.makeWindow([m = model.get()] { return Page(*m).body(); });
      window->contentView().observe(*model);
      window->setTitle(title);
      window->setContentSize({640, 560});
      window->makeKeyAndOrderFront();
    });
  }

  static SimClient::Options onFiles(FileSystem& fileSystem) {
    SimClient::Options options;
    options.files = &fileSystem;
    return options;
  }

  void onMainThread(std::function<void()> work) { app.onMainThread(work); }
  PlatformServices& services() { return client.services(); }

  // What the page shows now, element by element.
  std::vector<SimUIDriver::Element> elements() { return driver.elements(title); }
  std::vector<std::string> texts() {
    std::vector<std::string> seen;
    for (const auto& e : elements()) {
      if (e.role == "text" && !e.inDialog) seen.push_back(e.label);
    }
    return seen;
  }
  // Presses the `index`-th button titled `label`, counted from the top, as a person tabbing to
  // it and pressing Space would.
  void pressNth(const std::string& label, std::size_t index) {
    std::vector<std::string> keys;
    for (const auto& e : elements()) {
      if (e.role == "button" && e.label == label) keys.push_back(e.key);
    }
    ASSERT_LT(index, keys.size()) << label;
    auto& view = window->contentView();
    view.layout(window->contentSize());
    ASSERT_TRUE(view.focus(keys[index]));
    view.press();
    driver.idle();
  }

  SimDesktop desktop;
  FailingFileSystem files;
  SimClient& client = desktop.addClient(onFiles(files));
  SimApplication& app = SimUI::of(desktop).application(client);
  SimUIDriver driver{desktop, app};
  std::unique_ptr<GrayController> controller;
  std::unique_ptr<SettingsModel> model;
  std::shared_ptr<ui::Window> window;
};

}  // namespace palewick::testing

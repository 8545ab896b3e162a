// The simulated desktops the controller benchmarks run on: three browsers with 10 windows each,
// 10 windows of listed apps and 20 others in a 60-window stack, 200 rules (busy); the demo's
// own desktop; or nothing running (empty). The copy sees the window server and workspace
// through counting stand-ins, so a benchmark can say what a reading asked of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "BenchRules.h"
#include "PalewickApp/GrayController.h"
#include "PalewickApp/SettingsWindow.h"
#include "PalewickCore/RuleStore.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"

namespace palewick::bench {

constexpr int appCount = bench::listedAppCount;
const char* const browserIDs[browserCount] = {"com.google.Chrome", "com.apple.Safari",
                                              "com.microsoft.edgemac"};

// 2025-03-10 09:00:00 in Berlin, two hours after the machine booted: the morning of the demo.
const Date monday(763'286'400);

// The demo's rules (demo/rules.json): YouTube for five minutes a day, the game gray at once.
inline std::string demoRules() {
  std::ifstream in(PALEWICK_DEMO_RULES, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + std::string(PALEWICK_DEMO_RULES));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window server and workspace a copy sees, counting what a reading asks of them: reads of
// the screens, and the queries behind the running browsers (one per catalog browser) and the
// running listed apps (one).
class CountingWindowServer final : public WindowServer {
 public:
  explicit CountingWindowServer(const WindowServer& server) : server_(server) {}
  InfoList copyWindowInfo(std::uint32_t option, std::uint32_t relativeTo) const override {
    return server_.copyWindowInfo(option, relativeTo);
  }
  std::vector<Rect> screenFrames() const override {
    ++screenReads;
    return server_.screenFrames();
  }
  mutable std::uint64_t screenReads = 0;

 private:
  const WindowServer& server_;
};

class CountingWorkspace final : public Workspace {
 public:
  explicit CountingWorkspace(Workspace& workspace) : workspace_(workspace) {}
  std::vector<RunningApp> runningApplications() const override {
    ++allApplications;
    return workspace_.runningApplications();
  }
  std::vector<RunningApp> runningApplications(
      std::string_view withBundleIdentifier) const override {
    ++byBundleIdentifier;
    return workspace_.runningApplications(withBundleIdentifier);
  }
  RunningApp frontmostApplication() const override { return workspace_.frontmostApplication(); }
  std::optional<std::filesystem::path> urlForApplication(
      std::string_view withBundleIdentifier) const override {
    return workspace_.urlForApplication(withBundleIdentifier);
  }
  FileIcon icon(const std::filesystem::path& forFileAt) const override {
    return workspace_.icon(forFileAt);
  }
  bool open(std::string_view address) override { return workspace_.open(address); }
  mutable std::uint64_t allApplications = 0;
  mutable std::uint64_t byBundleIdentifier = 0;

 private:
  Workspace& workspace_;
};

// The copy's services with the counting window server and workspace in place.
inline PlatformServices counted(PlatformServices& s, CountingWindowServer& server,
                                CountingWorkspace& workspace) {
  return PlatformServices{
      .clock = s.clock,
      .environment = s.environment,
      .files = s.files,
      .log = s.log,
      .runLoop = s.runLoop,
      .calendar = s.calendar,
      .workspace = workspace,
      .workspaceNotifications = s.workspaceNotifications,
      .distributedNotifications = s.distributedNotifications,
      .windowServer = server,
      .defaults = s.defaults,
      .mainBundle = s.mainBundle,
      .loginItems = s.loginItems,
      .updater = s.updater,
      .fileLocks = s.fileLocks,
      .appleEvents = s.appleEvents,
      .dynamicLoader = s.dynamicLoader,
      .objectRuntime = s.objectRuntime,
      .windowMaker = s.windowMaker,
      .accessibility = s.accessibility,
  };
}

struct World {
  enum class Kind { empty, busy, demo };

  // With `withSettings`, the settings window is made before the controller starts, as the
  // application makes it at start-up, and never shown: its hooks refresh its model after every
  // reading and rule change.
  explicit World(Kind kind, bool withSettings = false) {
    desktop.start(kind == Kind::demo ? monday : Date(763'290'000), 7200, "Europe/Berlin");
    desktop.files().createFolder("/data");
    if (kind != Kind::demo) desktop.windowServer().addScreen(Rect(0, 0, 2560, 1440));
    if (kind == Kind::busy) populate();
    if (kind == Kind::demo) populateAsTheDemo();
    client = &desktop.addClient();
    server = std::make_unique<CountingWindowServer>(client->services().windowServer);
    workspace = std::make_unique<CountingWorkspace>(client->services().workspace);
    services = std::make_unique<PlatformServices>(counted(client->services(), *server, *workspace));
    onMainThread([this, withSettings] {
      RuleStore store("/data", services->files, services->log);
      if (populated) store.save(bench::busyRules());
      controller = std::make_unique<GrayController>(*services, std::move(store));
      if (withSettings) {
        settings = std::make_unique<SettingsWindow>(*controller, *services,
                                                    SimUI::of(desktop).application(*client));
      }
      controller->start();
    });
    desktop.advance(1);
  }
  ~World() {
    settings.reset();
    controller.reset();
  }

  void populate() {
    populated = true;
    std::int32_t pids[browserCount + appCount] = {};
    for (int i = 0; i < browserCount + appCount; ++i) {
      const std::string id =
          i < browserCount ? browserIDs[i] : bench::listedAppID(i - browserCount);
      desktop.install(id, i < browserCount ? id : "App " + std::to_string(i - browserCount));
      if (i < browserCount) {
        desktop.find<SimBrowsers>()->setPermission(id, SimBrowsers::Permission::allowed);
      }
      SimDesktop::Launch launch;
      launch.bundleIdentifier = id;
      launch.launchedSecondsAgo = 600;
      pids[i] = desktop.launch(launch)->processIdentifier();
    }
    SimDesktop::Launch other;
    other.bundleIdentifier = "com.example.Other";
    const std::int32_t otherPID = desktop.launch(other)->processIdentifier();
    int browserWindows[browserCount] = {};
    int apps = 0;
    for (int index = 0; index < browserCount * windowsPerBrowser + appCount + otherWindowCount;
         ++index) {
      SimWindowServer::WindowSpec spec{.ownerPID = otherPID, .bounds = bench::cascadeFrame(index)};
      const int browser = index % browserCount;
      if (index % 6 == 5) {
        if (index % 12 == 11) spec.layer = 25;
      } else if (apps < appCount && index % 4 == 3) {
        spec.ownerPID = pids[browserCount + apps++];
      } else if (browserWindows[browser] < windowsPerBrowser) {
        spec.ownerPID = pids[browser];
        spec.tab = "https://www.site" + std::to_string((index * 11) % 260) + ".example/";
        spec.scriptID = 1000 + index;
        ++browserWindows[browser];
      }
      desktop.windowServer().open(spec);
    }
    desktop.settle();
  }

  // The desktop of demo/morning.scenario once its tabs have switched: Chrome with YouTube and a
  // news site in two windows, Safari with a documentation site, and the listed game in front.
  void populateAsTheDemo() {
    desktop.windowServer().addScreen(Rect(0, 0, 1512, 982));
    desktop.files().writeFileAtomically("/data/rules.json", demoRules());
    desktop.install("com.google.Chrome", "Google Chrome");
    desktop.install("com.apple.Safari", "Safari");
    desktop.install("com.example.Game", "Game");
    desktop.find<SimAccessibility>()->setTrusted(true);
    auto* browsers = desktop.find<SimBrowsers>();
    const auto start = [&](const char* id, double secondsAgo) {
      SimDesktop::Launch launch;
      launch.bundleIdentifier = id;
      launch.launchedSecondsAgo = secondsAgo;
      return desktop.launch(launch)->processIdentifier();
    };
    const std::int32_t chrome = start("com.google.Chrome", 600);
    browsers->setPermission("com.google.Chrome", SimBrowsers::Permission::allowed);
    const std::int32_t safari = start("com.apple.Safari", 300);
    browsers->setPermission("com.apple.Safari", SimBrowsers::Permission::allowed);
    auto& windows = desktop.windowServer();
    windows.open({.ownerPID = chrome,
                  .bounds = Rect(40, 60, 760, 520),
                  .title = "YouTube",
                  .tab = "https://www.youtube.com/watch?v=morning",
                  .scriptID = 41});
    windows.open({.ownerPID = chrome,
                  .bounds = Rect(840, 60, 620, 420),
                  .title = "News",
                  .tab = "https://news.example.net/world",
                  .scriptID = 42});
    windows.open({.ownerPID = safari,
                  .bounds = Rect(840, 520, 620, 400),
                  .title = "Docs",
                  .tab = "https://docs.example.org/guide",
                  .scriptID = 7});
    const std::int32_t game = start("com.example.Game", 0);
    windows.open({.ownerPID = game, .bounds = Rect(200, 600, 500, 340), .title = "Game"});
    desktop.activate(game);
    desktop.settle();
  }
  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }

  SimDesktop desktop;
  SimClient* client = nullptr;
  std::unique_ptr<CountingWindowServer> server;
  std::unique_ptr<CountingWorkspace> workspace;
  std::unique_ptr<PlatformServices> services;
  bool populated = false;
  std::unique_ptr<GrayController> controller;
  std::unique_ptr<SettingsWindow> settings;
};

}  // namespace palewick::bench

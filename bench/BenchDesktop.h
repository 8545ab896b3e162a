// The desktop the window benchmarks read: three browsers with 10 windows each, allowed to
// answer, the front one showing a listed site, and a copy of the app with the 200 rules of
// BenchRules.h saved in /data.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "BenchRules.h"
#include "PalewickApp/GrayController.h"
#include "PalewickCore/RuleStore.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"

namespace palewick::bench {

struct BrowserDesktop {
  static constexpr int browserCount = bench::browserCount;
  static constexpr int windowsPerBrowser = bench::windowsPerBrowser;
  static constexpr const char* browserIDs[browserCount] = {"com.google.Chrome", "com.apple.Safari",
                                                           "com.microsoft.edgemac"};

  // `installedApps` of the listed apps are installed first, so that their rows show icons.
  explicit BrowserDesktop(int installedApps = 0) {
    desktop.start(Date(763'290'000), 7200, "Europe/Berlin");
    desktop.windowServer().addScreen(Rect(0, 0, 2560, 1440));
    desktop.files().createFolder("/data");
    for (int i = 0; i < installedApps; ++i) {
      desktop.install(listedAppID(i), "App " + std::to_string(i));
    }
    for (int b = 0; b < browserCount; ++b) {
      desktop.install(browserIDs[b], browserIDs[b]);
      desktop.find<SimBrowsers>()->setPermission(browserIDs[b], SimBrowsers::Permission::allowed);
      SimDesktop::Launch launch;
      launch.bundleIdentifier = browserIDs[b];
      launch.launchedSecondsAgo = 600;
      const auto pid = desktop.launch(launch)->processIdentifier();
      for (int w = 0; w < windowsPerBrowser; ++w) {
        const int index = b * windowsPerBrowser + w;
        desktop.windowServer().open(
            {.ownerPID = pid,
             .bounds = Rect(40.0 * (index % 25), 30.0 * (index % 17), 900, 700),
             .tab = "https://www.site" + std::to_string(20 + (index * 7) % 180) + ".example/"});
      }
    }
    desktop.settle();
    client = &desktop.addClient();
    application = &SimUI::of(desktop).application(*client);
  }

  // On the main thread: saves the rules and makes the controller over them, not yet started.
  void makeController() {
    PlatformServices& services = client->services();
    RuleStore store("/data", services.files, services.log);
    store.save(busyRules());
    controller = std::make_unique<GrayController>(services, std::move(store));
  }

  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }

  SimDesktop desktop;
  SimClient* client = nullptr;
  SimApplication* application = nullptr;
  std::unique_ptr<GrayController> controller;
};

}  // namespace palewick::bench

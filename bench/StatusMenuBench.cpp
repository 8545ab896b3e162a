// Opening the status menu (the controller's reading and the whole rebuild of the menu, with its
// list of 200 rules each asking the tracker for its status) against one reading of the gray
// controller alone, in the same run: three browsers with 10 windows each, the front one showing
// a listed site.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/StatusMenu.h"
#include "PalewickCore/RuleStore.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"

namespace palewick {
namespace {

constexpr int browserCount = 3;
constexpr int windowsPerBrowser = 10;
constexpr int ruleCount = 200;
const char* const browserIDs[browserCount] = {"com.google.Chrome", "com.apple.Safari",
                                              "com.microsoft.edgemac"};

RuleSet rules() {
  RuleSet rules = RuleSet::fresh();
  for (int i = 0; i < ruleCount; ++i) {
    SiteSettings settings = SiteSettings::forNewSites();
    if (i % 3 == 0) settings.trigger = GrayTrigger::afterLimit(20, std::nullopt, CountPeriod::day);
    if (i % 3 == 1) settings.hours = ActiveHours{{8, 0}, {22, 0}};
    const bool app = i < 10;
    const std::string host =
        app ? "app:com.example.app" + std::to_string(i) : "site" + std::to_string(i) + ".example";
    rules.sites.push_back(
        SiteRule{Uuid::random(), host,
                 app ? std::optional<std::string>("App " + std::to_string(i)) : std::nullopt,
                 i % 2 == 0, settings, SitePin::followSettings});
  }
  return rules;
}

struct World {
  World() {
    desktop.start(Date(763'290'000), 7200, "Europe/Berlin");
    desktop.windowServer().addScreen(Rect(0, 0, 2560, 1440));
    desktop.files().createFolder("/data");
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
    driver = std::make_unique<SimUIDriver>(desktop, *application);
    onMainThread([this] {
      PlatformServices& services = client->services();
      RuleStore store("/data", services.files, services.log);
      store.save(rules());
      controller = std::make_unique<GrayController>(services, std::move(store));
      statusMenu = StatusMenu::make(
          *controller, services, [] {}, [] {}, [] {}, [](const std::optional<SiteRule>&) {});
      auto item = application->statusBar().statusItem(ui::StatusItem::variableLength);
      auto menu = std::make_shared<ui::Menu>();
      menu->setDelegate(statusMenu);
      item->setMenu(menu);
      controller->start();
    });
    desktop.advance(1);
  }
  ~World() {
    statusMenu.reset();
    controller.reset();
  }
  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }

  SimDesktop desktop;
  SimClient* client = nullptr;
  SimApplication* application = nullptr;
  std::unique_ptr<SimUIDriver> driver;
  std::unique_ptr<GrayController> controller;
  std::shared_ptr<StatusMenu> statusMenu;
};

void statusMenuOpening(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    world.driver->openStatusMenu();
    world.driver->closeMenu();
  }
  const auto& menu = *world.application->statusBar().items().front()->menu();
  state.counters["items"] = static_cast<double>(menu.numberOfItems());
  state.counters["front site listed"] =
      world.statusMenu->statusText().find(".example: ") != std::string::npos ? 1 : 0;
}

void controllerReading(benchmark::State& state) {
  World world;
  for (auto _ : state) world.onMainThread([&] { world.controller->read(); });
  state.counters["windows"] = static_cast<double>(world.controller->windows().size());
}

BENCHMARK(statusMenuOpening)->Unit(benchmark::kMicrosecond);
BENCHMARK(controllerReading)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace palewick

// Redrawing the settings window with 200 listed rules (the view tree built anew, every row
// asking the tracker for its status and the icon cache for its icon, then laid out and drawn
// into the window's cells, as a redraw after each reading does) against one reading of the gray
// controller alone, in the same run: three browsers with 10 windows each, the front one showing
// a listed site. Also a reading while the window is open, which redraws it once.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/SettingsWindow.h"
#include "PalewickCore/RuleStore.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimWindow.h"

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

// With `withSettings`, the settings window is made and shown, so every reading refreshes its
// model and redraws it.
struct World {
  explicit World(bool withSettings) {
    desktop.start(Date(763'290'000), 7200, "Europe/Berlin");
    desktop.windowServer().addScreen(Rect(0, 0, 2560, 1440));
    desktop.files().createFolder("/data");
    for (int i = 0; i < 5; ++i) {  // half of the listed apps are installed: rows with icons
      desktop.install("com.example.app" + std::to_string(i), "App " + std::to_string(i));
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
    onMainThread([this, withSettings] {
      PlatformServices& services = client->services();
      RuleStore store("/data", services.files, services.log);
      store.save(rules());
      controller = std::make_unique<GrayController>(services, std::move(store));
      if (withSettings) {
        settings = std::make_unique<SettingsWindow>(*controller, services, *application);
      }
      controller->start();
      if (settings) settings->show();
    });
    desktop.advance(1);
  }
  ~World() {
    settings.reset();
    controller.reset();
  }
  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }
  SimWindow& window() { return static_cast<SimWindow&>(*settings->window()); }

  SimDesktop desktop;
  SimClient* client = nullptr;
  SimApplication* application = nullptr;
  std::unique_ptr<GrayController> controller;
  std::unique_ptr<SettingsWindow> settings;
};

void settingsRedraw(benchmark::State& state) {
  World world(true);
  SimWindow& window = world.window();
  std::size_t cells = 0;
  for (auto _ : state) {
    window.contentView().redraw();
    const auto grid = window.render();
    cells = static_cast<std::size_t>(grid.columns()) * static_cast<std::size_t>(grid.rows());
    benchmark::DoNotOptimize(cells);
  }
  state.counters["rows"] = static_cast<double>(world.settings->model().rules->sites.size());
  state.counters["cells"] = static_cast<double>(cells);
}

// The view tree alone, without its layout and drawing: the share of the settings' own code.
void settingsViewBody(benchmark::State& state) {
  World world(true);
  SimWindow& window = world.window();
  for (auto _ : state) window.contentView().redraw();
}

// The reading alone: no settings window.
void controllerReading(benchmark::State& state) {
  World world(false);
  for (auto _ : state) world.onMainThread([&] { world.controller->read(); });
  state.counters["windows"] = static_cast<double>(world.controller->windows().size());
}

// A reading while the settings window is open: the usage refresh, then the redraw it causes on
// the next pass of the run loop.
void readingWithSettingsOpen(benchmark::State& state) {
  World world(true);
  const auto before = world.window().contentView().redrawCount();
  for (auto _ : state) world.onMainThread([&] { world.controller->read(); });
  state.counters["redraws per reading"] =
      static_cast<double>(world.window().contentView().redrawCount() - before) /
      static_cast<double>(state.iterations());
}

BENCHMARK(settingsRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(settingsViewBody)->Unit(benchmark::kMicrosecond);
BENCHMARK(controllerReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(readingWithSettingsOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace palewick

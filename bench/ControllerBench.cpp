// One whole reading of the gray controller over the simulated desktop, beside the core's own
// reading (ReadingBench, built into this program so both run in one run): three browsers with
// 10 windows each, 10 windows of listed apps and 20 others in a 60-window stack, 200 rules, the
// browsers answering at once. The controller reads as it does while browsers run: once per tick
// of its 5 s backup timer. Also an idle day: with no browser and no listed app running, a day
// after start runs no task of the copy at all.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "PalewickApp/GrayController.h"
#include "PalewickCore/RuleStore.h"
#include "PalewickOverlay/WindowList.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

constexpr int browserCount = 3;
constexpr int windowsPerBrowser = 10;
constexpr int appCount = 10;
constexpr int otherWindowCount = 20;
constexpr int ruleCount = 200;
const char* const browserIDs[browserCount] = {"com.google.Chrome", "com.apple.Safari",
                                              "com.microsoft.edgemac"};

std::string appID(int app) { return "com.example.app" + std::to_string(app); }

RuleSet rules() {
  RuleSet rules = RuleSet::fresh();
  for (int i = 0; i < ruleCount; ++i) {
    SiteSettings settings = SiteSettings::forNewSites();
    if (i % 3 == 0) settings.trigger = GrayTrigger::afterLimit(20, std::nullopt, CountPeriod::day);
    if (i % 3 == 1) settings.hours = ActiveHours{{8, 0}, {22, 0}};
    const bool app = i < appCount;
    const std::string host = app ? "app:" + appID(i) : "site" + std::to_string(i) + ".example";
    rules.sites.push_back(
        SiteRule{Uuid::random(), host,
                 app ? std::optional<std::string>("App " + std::to_string(i)) : std::nullopt,
                 i % 2 == 0, settings, SitePin::followSettings});
  }
  return rules;
}

Rect frameOf(int index) {
  return Rect(40.0 * (index % 25), 30.0 * (index % 17), 900 + 13.0 * (index % 7),
              700 + 11.0 * (index % 5));
}

struct World {
  explicit World(bool busy) {
    desktop.start(Date(763'290'000), 7200, "Europe/Berlin");
    desktop.windowServer().addScreen(Rect(0, 0, 2560, 1440));
    desktop.files().createFolder("/data");
    if (busy) populate();
    client = &desktop.addClient();
    onMainThread([this] {
      PlatformServices& services = client->services();
      RuleStore store("/data", services.files, services.log);
      if (populated) store.save(rules());
      controller = std::make_unique<GrayController>(services, std::move(store));
      controller->start();
    });
    desktop.advance(1);
  }
  ~World() { controller.reset(); }

  void populate() {
    populated = true;
    std::int32_t pids[browserCount + appCount] = {};
    for (int i = 0; i < browserCount + appCount; ++i) {
      const std::string id = i < browserCount ? browserIDs[i] : appID(i - browserCount);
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
      SimWindowServer::WindowSpec spec{.ownerPID = otherPID, .bounds = frameOf(index)};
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
  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }

  SimDesktop desktop;
  SimClient* client = nullptr;
  bool populated = false;
  std::unique_ptr<GrayController> controller;
};

void controllerReading(benchmark::State& state) {
  World world(true);
  const auto before = world.controller->readingsStarted();
  for (auto _ : state) world.desktop.advance(GrayController::backupInterval);
  const auto readings = world.controller->readingsStarted() - before;
  state.counters["readings per iteration"] =
      static_cast<double>(readings) / static_cast<double>(state.iterations());
  state.counters["overlays"] = static_cast<double>(world.controller->overlays().size());
  state.counters["windows"] = static_cast<double>(world.controller->windows().size() +
                                                  world.controller->appWindows().size());
}

void idleDay(benchmark::State& state) {
  World world(false);
  const auto tasks = world.desktop.runLoop().tasksRun();
  for (auto _ : state) world.desktop.advance(86'400);
  state.counters["tasks"] = static_cast<double>(world.desktop.runLoop().tasksRun() - tasks);
  state.counters["readings"] = static_cast<double>(world.controller->readingsStarted());
  state.counters["timers"] =
      static_cast<double>(world.desktop.runLoop().liveTimers(world.client->id()).size());
}

// The platform calls a reading makes, on their own: the browser monitor's probe of the three
// browsers, and one copy of the window server's stack as the controller reads it.
void probeOfThreeBrowsers(benchmark::State& state) {
  World world(true);
  for (auto _ : state) world.onMainThread([&] { world.controller->browsers().read(); });
}
void windowStack(benchmark::State& state) {
  World world(true);
  for (auto _ : state) benchmark::DoNotOptimize(WindowList::stack(world.desktop.windowServer()));
}

BENCHMARK(controllerReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(probeOfThreeBrowsers)->Unit(benchmark::kMicrosecond);
BENCHMARK(windowStack)->Unit(benchmark::kMicrosecond);
BENCHMARK(idleDay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace palewick

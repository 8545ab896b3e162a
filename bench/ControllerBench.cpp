// One whole reading of the gray controller over the simulated desktop, beside the core's own
// reading (ReadingBench, built into this program so both run in one run): three browsers with
// 10 windows each, 10 windows of listed apps and 20 others in a 60-window stack, 200 rules, the
// browsers answering at once. The controller reads as it does while browsers run: once per tick
// of its 5 s backup timer; alone, and with the settings window's hooks installed as the
// application installs them at start-up (the window never shown), with what one reading asks of
// the window server and the workspace. Also an idle day: with no browser and no listed app
// running, a day after start runs no task of the copy at all; and a burst of window-server
// notifications. This program allocates as every program does, so its times compare with the
// core's; the memory figures of a simulated week are ControllerWeekBench's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "ControllerWorld.h"
#include "PalewickApp/BrowserCatalog.h"
#include "PalewickApp/GrayController.h"
#include "PalewickApp/GrayControllerInspection.h"
#include "PalewickCore/RuleStore.h"
#include "PalewickCore/UsageStore.h"
#include "PalewickOverlay/WindowList.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimSkyLight.h"

namespace palewick {
namespace {

using bench::World;
constexpr int browserCount = bench::browserCount;
const char* const* const browserIDs = bench::browserIDs;

void controllerReading(benchmark::State& state) {
  World world(World::Kind::busy);
  const auto before = GrayControllerInspection(*world.controller).readingsStarted();
  for (auto _ : state) world.desktop.advance(GrayController::backupInterval);
  const auto readings = GrayControllerInspection(*world.controller).readingsStarted() - before;
  state.counters["readings per iteration"] =
      static_cast<double>(readings) / static_cast<double>(state.iterations());
  state.counters["overlays"] =
      static_cast<double>(GrayControllerInspection(*world.controller).overlays().size());
  state.counters["windows"] =
      static_cast<double>(world.controller->windows().size() +
                          GrayControllerInspection(*world.controller).appWindows().size());
}

// The same with the settings window's hooks: after every reading its model takes the usage
// summary. Counts what one reading asks of the window server and the workspace: screen reads,
// running browsers (one query per catalog browser each time) and running listed apps.
void controllerReadingWithSettingsHooks(benchmark::State& state) {
  World world(World::Kind::busy, true);
  const GrayControllerInspection inspect(*world.controller);
  const auto before = inspect.readingsStarted();
  const auto screens = world.server->screenReads;
  const auto browsers = world.workspace->byBundleIdentifier;
  const auto apps = world.workspace->allApplications;
  for (auto _ : state) world.desktop.advance(GrayController::backupInterval);
  const auto readings = static_cast<double>(inspect.readingsStarted() - before);
  state.counters["readings per iteration"] = readings / static_cast<double>(state.iterations());
  state.counters["screen reads per reading"] =
      static_cast<double>(world.server->screenReads - screens) / readings;
  state.counters["running browsers per reading"] =
      static_cast<double>(world.workspace->byBundleIdentifier - browsers) / readings /
      static_cast<double>(BrowserCatalog::browsers().size());
  state.counters["running apps per reading"] =
      static_cast<double>(world.workspace->allApplications - apps) / readings;
}

void idleDay(benchmark::State& state) {
  World world(World::Kind::empty);
  const auto tasks = world.desktop.runLoop().tasksRun();
  for (auto _ : state) world.desktop.advance(86'400);
  state.counters["tasks"] = static_cast<double>(world.desktop.runLoop().tasksRun() - tasks);
  state.counters["readings"] =
      static_cast<double>(GrayControllerInspection(*world.controller).readingsStarted());
  state.counters["timers"] =
      static_cast<double>(world.desktop.runLoop().liveTimers(world.client->id()).size());
}

// The platform calls a reading makes, on their own: the browser monitor's probe of the three
// browsers, and one copy of the window server's stack as the controller reads it.
void probeOfThreeBrowsers(benchmark::State& state) {
  World world(World::Kind::busy);
  for (auto _ : state) world.onMainThread([&] { world.controller->browsers().read(); });
}
void windowStack(benchmark::State& state) {
  World world(World::Kind::busy);
  for (auto _ : state) benchmark::DoNotOptimize(WindowList::stack(world.desktop.windowServer()));
}

// A burst of 1,000 window-server change notifications within 50 ms, then the coalescing delay
// and 50 ms more for the reading it asks for: the counters give the readings and the probes
// (script runs) of each browser it cost. The bursts keep clear of the backup timer: each one
// starts 5 s after the last, just after a tick's reading, and the rest of those 5 s, the next
// tick and its reading included, is not timed. (Bursts that follow each other with no pause,
// each waiting only 0.1 s after its last notification, end exactly when the reading asked for by
// their first notification is due; that reading then runs at the start of the next burst and
// answers its first notifications as well, one more each time, until after 1,000 bursts one
// reading answers a whole burst: 1,000 readings for 1,001 bursts.)
void burstOfChanges(benchmark::State& state) {
  World world(World::Kind::busy);
  auto& server = world.desktop.windowServer();
  std::vector<SimWindowServer::WindowNumber> tabbed;
  for (const auto& window : server.windows()) {
    if (window.tab) tabbed.push_back(window.number);
  }
  auto* browsers = world.desktop.find<SimBrowsers>();
  auto* skyLight = world.desktop.find<SimSkyLight>();
  constexpr double burst = 0.05;
  constexpr double wait = GrayController::coalescingDelay + 0.05;
  for (const auto start = GrayControllerInspection(*world.controller).readingsStarted();
       GrayControllerInspection(*world.controller).readingsStarted() == start;) {
    world.desktop.advance(0.01);
  }
  world.desktop.advance(0.05);
  double probes[browserCount] = {};
  std::uint64_t readings = 0;
  for (auto _ : state) {
    std::int64_t before[browserCount] = {};
    for (int b = 0; b < browserCount; ++b) before[b] = browsers->scriptRuns(browserIDs[b]);
    const auto readingsBefore = GrayControllerInspection(*world.controller).readingsStarted();
    for (int i = 0; i < 1000; ++i) {
      skyLight->inject(SkyLight::windowClosed,
                       tabbed[static_cast<std::size_t>(i) % tabbed.size()] + 100000);
      world.desktop.advance(burst / 1000);
    }
    world.desktop.advance(wait);
    readings += GrayControllerInspection(*world.controller).readingsStarted() - readingsBefore;
    for (int b = 0; b < browserCount; ++b) {
      probes[b] += static_cast<double>(browsers->scriptRuns(browserIDs[b]) - before[b]);
    }
    state.PauseTiming();
    world.desktop.advance(GrayController::backupInterval - burst - wait);
    state.ResumeTiming();
  }
  const auto iterations = static_cast<double>(state.iterations());
  for (int b = 0; b < browserCount; ++b) {
    state.counters[std::string("probes of ") + browserIDs[b]] = probes[b] / iterations;
  }
  state.counters["readings"] = static_cast<double>(readings) / iterations;
}

BENCHMARK(controllerReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(controllerReadingWithSettingsHooks)->Unit(benchmark::kMicrosecond);
BENCHMARK(probeOfThreeBrowsers)->Unit(benchmark::kMicrosecond);
BENCHMARK(windowStack)->Unit(benchmark::kMicrosecond);
BENCHMARK(idleDay)->Unit(benchmark::kMicrosecond);
BENCHMARK(burstOfChanges)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace palewick

// One probe of a browser with 30 windows, the simulated browser answering at once: from the run
// of the script through the result descriptor to the 30 paired windows; beside it the share
// from a ready result descriptor to the paired windows, and within that the window list.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "PalewickApp/BrowserCatalog.h"
#include "PalewickApp/BrowserProbe.h"
#include "PalewickOverlay/WindowList.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

constexpr int windowCount = 30;

// Chrome with 30 windows in a cascade on a 2560 by 1440 screen, automation allowed.
struct Desktop {
  Desktop() {
    desktop.start(Date(10'000), 7200, "UTC");
    windowServer.addScreen(Rect(0, 0, 2560, 1440));
    desktop.find<SimBrowsers>()->setPermission(chrome.bundleID, SimBrowsers::Permission::allowed);
    SimDesktop::Launch launch;
    launch.bundleIdentifier = chrome.bundleID;
    app = desktop.launch(launch);
    for (int i = 0; i < windowCount; ++i) {
      windowServer.open(
          {.ownerPID = app->processIdentifier(),
           .bounds = Rect(20.0 * i, 25 + 20.0 * i, 1200, 800),
           .tab = "https://www.site" + std::to_string(i) + ".example/watch?v=" + std::to_string(i),
           .scriptID = 1000 + i});
    }
    client = &desktop.addClient();
  }
  const Browser chrome = *BrowserCatalog::browser("com.google.Chrome");
  SimDesktop desktop;
  SimWindowServer& windowServer = desktop.windowServer();
  std::shared_ptr<SimProcess> app;
  SimClient* client = nullptr;
};

void BM_ProbeOfABrowserWith30Windows(benchmark::State& state) {
  Desktop world;
  BrowserProbe probe(world.client->services().appleEvents, world.client->services().environment,
                     world.windowServer);
  const BrowserProbe::Previous previous;
  for (auto _ : state) {
    BrowserReading reading = probe.read(world.chrome, *world.app, previous);
    if (reading.list.size() != windowCount) state.SkipWithError("not every window was read");
    benchmark::DoNotOptimize(reading);
  }
}
BENCHMARK(BM_ProbeOfABrowserWith30Windows);

void BM_ResultOf30WindowsToPairedWindows(benchmark::State& state) {
  Desktop world;
  const std::string source = BrowserProbe::source(world.chrome);
  const auto script = world.client->services().appleEvents.makeScript(source);
  const ScriptRun run = script->execute();
  const BrowserProbe::Previous previous;
  for (auto _ : state) {
    auto windows = BrowserProbe::windows(world.chrome.bundleID, world.app->processIdentifier(),
                                         run.result, previous, world.windowServer);
    benchmark::DoNotOptimize(windows);
  }
}
BENCHMARK(BM_ResultOf30WindowsToPairedWindows);

// For scale: the share of the above that is the window server's list of the process's windows.
void BM_WindowListOfTheBrowsers30Windows(benchmark::State& state) {
  Desktop world;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        WindowList::windows(world.app->processIdentifier(), world.windowServer));
  }
}
BENCHMARK(BM_WindowListOfTheBrowsers30Windows);

}  // namespace
}  // namespace palewick

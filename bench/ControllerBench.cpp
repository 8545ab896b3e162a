// One whole reading of the gray controller over the simulated desktop, beside the core's own
// reading (ReadingBench, built into this program so both run in one run): three browsers with
// 10 windows each, 10 windows of listed apps and 20 others in a 60-window stack, 200 rules, the
// browsers answering at once. The controller reads as it does while browsers run: once per tick
// of its 5 s backup timer. Also an idle day: with no browser and no listed app running, a day
// after start runs no task of the copy at all; a burst of window-server notifications; and a
// week in virtual time of this busy desktop and of the demo's own desktop (the two browsers,
// three windows, listed game and rules of `make demo`).

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "BenchRules.h"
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

constexpr int browserCount = 3;
constexpr int windowsPerBrowser = 10;
constexpr int appCount = bench::listedAppCount;
constexpr int otherWindowCount = 20;
const char* const browserIDs[browserCount] = {"com.google.Chrome", "com.apple.Safari",
                                              "com.microsoft.edgemac"};

// 2025-03-10 09:00:00 in Berlin, two hours after the machine booted: the morning of the demo.
const Date monday(763'286'400);

// The demo's rules (demo/rules.json): YouTube for five minutes a day, the game gray at once.
std::string demoRules() {
  std::ifstream in(PALEWICK_DEMO_RULES, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + std::string(PALEWICK_DEMO_RULES));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct World {
  enum class Kind { empty, busy, demo };

  explicit World(Kind kind) {
    desktop.start(kind == Kind::demo ? monday : Date(763'290'000), 7200, "Europe/Berlin");
    desktop.files().createFolder("/data");
    if (kind != Kind::demo) desktop.windowServer().addScreen(Rect(0, 0, 2560, 1440));
    if (kind == Kind::busy) populate();
    if (kind == Kind::demo) populateAsTheDemo();
    client = &desktop.addClient();
    onMainThread([this] {
      PlatformServices& services = client->services();
      RuleStore store("/data", services.files, services.log);
      if (populated) store.save(bench::busyRules());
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
    auto& server = desktop.windowServer();
    server.open({.ownerPID = chrome,
                 .bounds = Rect(40, 60, 760, 520),
                 .title = "YouTube",
                 .tab = "https://www.youtube.com/watch?v=morning",
                 .scriptID = 41});
    server.open({.ownerPID = chrome,
                 .bounds = Rect(840, 60, 620, 420),
                 .title = "News",
                 .tab = "https://news.example.net/world",
                 .scriptID = 42});
    server.open({.ownerPID = safari,
                 .bounds = Rect(840, 520, 620, 400),
                 .title = "Docs",
                 .tab = "https://docs.example.org/guide",
                 .scriptID = 7});
    const std::int32_t game = start("com.example.Game", 0);
    server.open({.ownerPID = game, .bounds = Rect(200, 600, 500, 340), .title = "Game"});
    desktop.activate(game);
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

// What the process holds: the bytes of its live allocations (counted by the allocation
// functions below, exactly, unlike the allocator's own statistics, which count the chunks it
// keeps cached for reuse as in use), and the resident pages.
std::atomic<std::int64_t> liveBytes{0};
double heapKilobytes() { return static_cast<double>(liveBytes.load()) / 1024; }
double residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  double size = 0;
  double resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024;
}

// A week in virtual time, an hour at a time, with its run time. The first day warms up (the
// tracker's counts fill their 25 hours, the libraries' caches and the run loop's queue reach
// their size); the second gives the peak of a day's cycle (windows turning gray and back as
// limits are reached and hours end). The growth of that peak over the five days after it, for
// the heap in use and for the resident pages (sampled every hour), is set beside the growth of
// the usage history's daily records over those days: what a copy of them takes on the heap, and
// their file, which the simulated desktop keeps in memory too.
void week(benchmark::State& state, World::Kind kind) {
  const auto historyKilobytes = [](const World& world) {
    const double before = heapKilobytes();
    const auto copy = std::make_unique<UsageHistory>(world.controller->usage().history());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
    return heapKilobytes() - before;
  };
  const auto fileKilobytes = [](World& world) {
    world.onMainThread([&] { world.controller->usage().save(); });
    const UsageStore store("/data", world.desktop.files());
    return world.desktop.files().exists(store.fileURL())
               ? static_cast<double>(world.desktop.files().readFile(store.fileURL()).size()) / 1024
               : 0;
  };
  for (auto _ : state) {
    World world(kind);
    auto* skyLight = world.desktop.find<SimSkyLight>();
    const double heapAtStart = heapKilobytes();
    double heapPeak[2] = {};  // of the second day, and of the days after it
    double residentPeak[2] = {};
    double heapAfterFirstDay = 0;
    double historyBefore = 0;
    double fileBefore = 0;
    for (int hour = 1; hour <= 7 * 24; ++hour) {
      world.desktop.advance(3600);
      // The simulated window server's record of every request is the world's, not the copy's.
      skyLight->forgetRequests();
      if (hour <= 24) {
        heapAfterFirstDay = heapKilobytes();
        continue;
      }
      const int phase = hour <= 48 ? 0 : 1;
      heapPeak[phase] = std::max(heapPeak[phase], heapKilobytes());
      residentPeak[phase] = std::max(residentPeak[phase], residentKilobytes());
      if (hour == 48) {
        historyBefore = historyKilobytes(world);
        fileBefore = fileKilobytes(world);
      }
    }
    const double file = fileKilobytes(world);
    state.counters["first day KiB"] = heapAfterFirstDay - heapAtStart;
    state.counters["peak heap growth KiB"] = heapPeak[1] - heapPeak[0];
    state.counters["peak resident growth KiB"] = residentPeak[1] - residentPeak[0];
    state.counters["history growth KiB"] = historyKilobytes(world) - historyBefore;
    state.counters["history file growth KiB"] = file - fileBefore;
    state.counters["history file KiB"] = file;
    state.counters["history days"] =
        static_cast<double>(world.controller->usage().history().days.size());
    state.counters["readings"] =
        static_cast<double>(GrayControllerInspection(*world.controller).readingsStarted());
  }
}
void simulatedWeek(benchmark::State& state) { week(state, World::Kind::busy); }
void demoDesktopWeek(benchmark::State& state) { week(state, World::Kind::demo); }

BENCHMARK(controllerReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(probeOfThreeBrowsers)->Unit(benchmark::kMicrosecond);
BENCHMARK(windowStack)->Unit(benchmark::kMicrosecond);
BENCHMARK(idleDay)->Unit(benchmark::kMicrosecond);
BENCHMARK(burstOfChanges)->Unit(benchmark::kMillisecond);
BENCHMARK(simulatedWeek)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(demoDesktopWeek)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

}  // namespace
}  // namespace palewick

// The allocation functions of this program, counting the live bytes.
namespace {
void* counted(void* block) {
  if (block == nullptr) throw std::bad_alloc();
  palewick::liveBytes += static_cast<std::int64_t>(malloc_usable_size(block));
  return block;
}
void release(void* block) noexcept {
  if (block == nullptr) return;
  palewick::liveBytes -= static_cast<std::int64_t>(malloc_usable_size(block));
  std::free(block);
}
void* aligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}
}  // namespace

void* operator new(std::size_t size) { return counted(std::malloc(size == 0 ? 1 : size)); }
void* operator new[](std::size_t size) { return counted(std::malloc(size == 0 ? 1 : size)); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return counted(aligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return counted(aligned(size, alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) palewick::liveBytes += static_cast<std::int64_t>(malloc_usable_size(block));
  return block;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

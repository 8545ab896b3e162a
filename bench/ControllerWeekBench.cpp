// A week in virtual time of the gray controller on the busy simulated desktop and on the demo's
// own desktop (the two browsers, three windows, listed game and rules of `make demo`), with the
// memory it holds. This program's allocation functions count the live bytes, which slows every
// allocation, so its times are not set beside other programs' figures.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>

#include "ControllerWorld.h"
#include "PalewickApp/GrayControllerInspection.h"
#include "PalewickCore/UsageStore.h"
#include "Platform/Sim/SimSkyLight.h"

namespace palewick {
namespace {

using bench::World;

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

// A week of virtual time on the simulated desktop with one 5 s repeating timer (120,960 ticks),
// so scenarios of days stay fast; beside it the same number of plain calls of the tick, and a
// week on a desktop where one client also observes workspace notifications.

#include <benchmark/benchmark.h>

#include <functional>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

constexpr double week = 7 * 24 * 3600.0;
constexpr std::int64_t ticksInAWeek = 120'960;

void BM_WeekOfFiveSecondTicks(benchmark::State& state) {
  for (auto _ : state) {
    SimDesktop desktop;
    auto& client = desktop.addClient();
    std::int64_t ticks = 0;
    const auto timer = client.services().runLoop.scheduleRepeating(5, [&ticks] { ++ticks; });
    auto token = client.services().workspaceNotifications.addObserver(
        NotificationName::didActivateApplication, [](const Notification&) {});
    desktop.advance(week);
    if (ticks != ticksInAWeek) state.SkipWithError("wrong number of ticks");
    benchmark::DoNotOptimize(ticks);
  }
  state.SetItemsProcessed(state.iterations() * ticksInAWeek);
}
BENCHMARK(BM_WeekOfFiveSecondTicks)->Unit(benchmark::kMillisecond);

// The floor: the tick called the same number of times through a std::function.
void BM_SameNumberOfPlainCalls(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t ticks = 0;
    std::function<void()> tick = [&ticks] { ++ticks; };
    benchmark::DoNotOptimize(tick);
    for (std::int64_t i = 0; i < ticksInAWeek; ++i) tick();
    benchmark::DoNotOptimize(ticks);
  }
  state.SetItemsProcessed(state.iterations() * ticksInAWeek);
}
BENCHMARK(BM_SameNumberOfPlainCalls)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace palewick

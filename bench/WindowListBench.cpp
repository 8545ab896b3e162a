// One reading's window stack from a 200-window desktop, against one uncovered-share computation
// over the same stack: the window furthest back, which every window in front of it can cover.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "PalewickCore/Visibility.h"
#include "PalewickOverlay/WindowList.h"
#include "Platform/Sim/SimWindowServer.h"

namespace palewick {
namespace {

constexpr std::int32_t ownPID = 500;

// A busy desktop on a 2560 by 1440 screen: ordinary windows of a dozen applications, a few
// panels, menu-bar items and transparent windows, and the program's own overlays.
void openBusyDesktop(SimWindowServer& server) {
  server.addScreen(Rect(0, 0, 2560, 1440));
  std::mt19937 random(42);
  auto between = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  for (int index = 1; index <= 200; ++index) {
    const double width = between(200, 1600);
    const double height = between(150, 1100);
    SimWindowServer::WindowSpec spec{.ownerPID = 100 + index % 12,
                                     .bounds = Rect(between(-100, 2560 - width / 2),
                                                    between(25, 1440 - height / 2), width, height)};
    switch (index % 20) {
      case 3:
        spec.layer = SimWindowServer::statusLayer;
        spec.bounds = Rect(between(0, 2400), 0, 30, 24);
        break;
      case 7:
        spec.layer = SimWindowServer::floatingLayer;
        break;
      case 11:
        spec.alpha = 0.0;
        break;
      case 13:
        spec.ownerPID = ownPID;
        break;
      default:
        break;
    }
    server.open(spec);
  }
}

std::vector<Visibility::Window> visibilityStack(const std::vector<StackedWindow>& stack) {
  std::vector<Visibility::Window> result;
  for (const StackedWindow& w : stack) {
    result.push_back({.number = w.number,
                      .frame = w.bounds,
                      .ownerPID = w.ownerPID,
                      .layer = w.layer,
                      .alpha = w.alpha});
  }
  return result;
}

void BM_StackOf200Windows(benchmark::State& state) {
  SimWindowServer server;
  openBusyDesktop(server);
  for (auto _ : state) benchmark::DoNotOptimize(WindowList::stack(server));
}
BENCHMARK(BM_StackOf200Windows);

// The simulated window server's share of the above: handing out the on-screen list, which is
// built once per change of the desktop.
void BM_OnScreenQueryOf200Windows(benchmark::State& state) {
  SimWindowServer server;
  openBusyDesktop(server);
  for (auto _ : state) {
    benchmark::DoNotOptimize(server.copyWindowInfo(17, WindowServer::nullWindow));
  }
}
BENCHMARK(BM_OnScreenQueryOf200Windows);

// The same after each change of the desktop: a window moved back and forth, the list built anew.
void BM_OnScreenQueryOf200WindowsAfterAChange(benchmark::State& state) {
  SimWindowServer server;
  openBusyDesktop(server);
  const SimWindowServer::WindowNumber moving = server.windows().back().number;
  const Point origin = server.windows().back().bounds.origin;
  bool away = false;
  for (auto _ : state) {
    away = !away;
    server.move(moving, away ? Point{origin.x + 1, origin.y} : origin);
    benchmark::DoNotOptimize(server.copyWindowInfo(17, WindowServer::nullWindow));
  }
}
BENCHMARK(BM_OnScreenQueryOf200WindowsAfterAChange);

void BM_UncoveredFractionOfTheBackMostWindow(benchmark::State& state) {
  SimWindowServer server;
  openBusyDesktop(server);
  const std::vector<Visibility::Window> stack = visibilityStack(WindowList::stack(server));
  const std::int64_t backMost = stack.back().number;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Visibility::uncoveredFraction(backMost, stack, ownPID));
  }
}
BENCHMARK(BM_UncoveredFractionOfTheBackMostWindow);

// For scale: what one reading asks of the visibility, every window of the stack once.
void BM_UncoveredFractionOfEveryWindow(benchmark::State& state) {
  SimWindowServer server;
  openBusyDesktop(server);
  const std::vector<Visibility::Window> stack = visibilityStack(WindowList::stack(server));
  for (auto _ : state) {
    for (const Visibility::Window& window : stack) {
      benchmark::DoNotOptimize(Visibility::uncoveredFraction(window.number, stack, ownPID));
    }
  }
}
BENCHMARK(BM_UncoveredFractionOfEveryWindow);

}  // namespace
}  // namespace palewick

// The uncovered share of every window of a 200-window stack, as one reading asks for it, by the
// mask-based computation and by plain point-by-point sampling.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "PalewickCore/Visibility.h"
#include "Support/SampledVisibility.h"

namespace palewick {
namespace {

constexpr std::int32_t ownPID = 500;

// A busy desktop on a 2560 by 1440 screen: ordinary windows of a dozen applications, a few
// panels, menu-bar items and transparent windows, and the program's own overlays.
std::vector<Visibility::Window> busyStack() {
  std::mt19937 random(42);
  auto between = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  std::vector<Visibility::Window> stack;
  for (std::int64_t number = 1; number <= 200; ++number) {
    const double width = between(200, 1600);
    const double height = between(150, 1100);
    Visibility::Window window{.number = number,
                              .frame = Rect(between(-100, 2560 - width / 2),
                                            between(25, 1440 - height / 2), width, height),
                              .ownerPID = static_cast<std::int32_t>(100 + number % 12),
                              .layer = 0,
                              .alpha = 1.0};
    switch (number % 20) {
      case 3:
        window.layer = 25;
        window.frame = Rect(between(0, 2400), 0, 30, 24);
        break;
      case 7:
        window.layer = 3;
        break;
      case 11:
        window.alpha = 0.0;
        break;
      case 13:
        window.ownerPID = ownPID;
        break;
      default:
        break;
    }
    stack.push_back(window);
  }
  return stack;
}

void BM_MaskedSharesOfEveryWindow(benchmark::State& state) {
  const std::vector<Visibility::Window> stack = busyStack();
  for (auto _ : state) {
    for (const Visibility::Window& window : stack) {
      benchmark::DoNotOptimize(Visibility::uncoveredFraction(window.number, stack, ownPID));
    }
  }
}
BENCHMARK(BM_MaskedSharesOfEveryWindow);

void BM_SampledSharesOfEveryWindow(benchmark::State& state) {
  const std::vector<Visibility::Window> stack = busyStack();
  for (auto _ : state) {
    for (const Visibility::Window& window : stack) {
      benchmark::DoNotOptimize(testing::sampledUncoveredFraction(window.number, stack, ownPID));
    }
  }
}
BENCHMARK(BM_SampledSharesOfEveryWindow);

}  // namespace
}  // namespace palewick

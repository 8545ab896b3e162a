// Redrawing the settings window with 200 listed rules (the view tree built anew, every row
// asking the tracker for its status and the icon cache for its icon, then laid out and drawn
// into the window's cells, as a redraw after each reading does) against one reading of the gray
// controller alone, in the same run: three browsers with 10 windows each, the front one showing
// a listed site. Also a reading while the window is open, which redraws it once.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "BenchDesktop.h"
#include "PalewickApp/SettingsWindow.h"
#include "Platform/Sim/SimWindow.h"

namespace palewick {
namespace {

// With `withSettings`, the settings window is made and shown, so every reading refreshes its
// model and redraws it. Half of the listed apps are installed: rows with icons.
struct World : bench::BrowserDesktop {
  explicit World(bool withSettings) : bench::BrowserDesktop(5) {
    onMainThread([this, withSettings] {
      makeController();
      if (withSettings) {
        settings = std::make_unique<SettingsWindow>(*controller, client->services(), *application);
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
  SimWindow& window() { return static_cast<SimWindow&>(*settings->window()); }

  std::unique_ptr<SettingsWindow> settings;
};

void settingsRedraw(benchmark::State& state) {
  World world(true);
  SimWindow& window = world.window();
  std::size_t cells = 0;
  const auto laidOut = window.contentView().lineCache().laidOut();
  for (auto _ : state) {
    window.contentView().redraw();
    const auto grid = window.render();
    cells = static_cast<std::size_t>(grid.columns()) * static_cast<std::size_t>(grid.rows());
    benchmark::DoNotOptimize(cells);
  }
  state.counters["rows"] = static_cast<double>(world.settings->model().rules->sites.size());
  state.counters["cells"] = static_cast<double>(cells);
  // Texts laid into lines anew per redraw: after the first, only what changed.
  state.counters["texts laid out per redraw"] =
      static_cast<double>(window.contentView().lineCache().laidOut() - laidOut) /
      static_cast<double>(state.iterations());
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

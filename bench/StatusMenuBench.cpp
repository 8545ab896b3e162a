// Opening the status menu (the controller's reading and the whole rebuild of the menu, with its
// list of 200 rules each asking the tracker for its status) against one reading of the gray
// controller alone, in the same run: three browsers with 10 windows each, the front one showing
// a listed site.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "BenchDesktop.h"
#include "PalewickApp/StatusMenu.h"
#include "Platform/Sim/SimUIDriver.h"

namespace palewick {
namespace {

struct World : bench::BrowserDesktop {
  World() {
    driver = std::make_unique<SimUIDriver>(desktop, *application);
    onMainThread([this] {
      makeController();
      PlatformServices& services = client->services();
      statusMenu = StatusMenu::make(
          *controller, services, [] {}, [] {}, [] {}, [](const std::optional<SiteRule>&) {});
      auto item = application->statusBar().statusItem(ui::StatusItem::variableLength);
      auto menu = std::make_shared<ui::Menu>();
      menu->setDelegate(statusMenu);
      item->setMenu(menu);
      controller->start();
    });
    desktop.advance(1);
  }
  ~World() {
    statusMenu.reset();
    controller.reset();
  }

  std::unique_ptr<SimUIDriver> driver;
  std::shared_ptr<StatusMenu> statusMenu;
};

void statusMenuOpening(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    world.driver->openStatusMenu();
    world.driver->closeMenu();
  }
  const auto& menu = *world.application->statusBar().items().front()->menu();
  state.counters["items"] = static_cast<double>(menu.numberOfItems());
  state.counters["front site listed"] =
      world.statusMenu->statusText().find(".example: ") != std::string::npos ? 1 : 0;
}

void controllerReading(benchmark::State& state) {
  World world;
  for (auto _ : state) world.onMainThread([&] { world.controller->read(); });
  state.counters["windows"] = static_cast<double>(world.controller->windows().size());
}

BENCHMARK(statusMenuOpening)->Unit(benchmark::kMicrosecond);
BENCHMARK(controllerReading)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace palewick

#include "Simulator/ControllerCommands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/GrayControllerInspection.h"
#include "PalewickCore/RuleStore.h"
#include "Platform/Sim/ScenarioReader.h"
#include "Platform/Sim/ScenarioRun.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimSkyLight.h"

namespace palewick {

namespace {

// The copy whose controller runs; at most one at a time. It goes before the desktop.
struct RunningController {
  std::optional<ClientId> client;
  std::unique_ptr<GrayController> controller;
};

// Runs `work` on the copy's main thread, as its own code would, and lets it finish.
void onMainThread(ScenarioRun& run, ClientId client, std::function<void()> work) {
  run.desktop().client(client)->services().runLoop.afterDelay(0, std::move(work));
  run.desktop().settle();
}

RunningController& running(ScenarioRun& run) {
  auto& state = run.state<RunningController>();
  if (!state.controller) run.fail("no controller runs");
  return state;
}

}  // namespace

void addControllerCommands(ScenarioCommands& commands) {
  commands.add("controller start", "[data DIR]", [](ScenarioReader& in) -> ScenarioAction {
    std::optional<std::string> data;
    if (in.accept("data")) data = in.word("a folder");
    return [=](ScenarioRun& run) {
      auto& state = run.state<RunningController>();
      if (state.controller) return run.fail("a controller runs already");
      SimClient& client = run.desktop().addClient();
      state.client = client.id();
      onMainThread(run, client.id(), [&state, &client, data] {
        PlatformServices& services = client.services();
        RuleStore store = data ? RuleStore(*data, services.files, services.log)
                               : RuleStore::applicationSupport(services.environment, services.files,
                                                               services.log);
        state.controller = std::make_unique<GrayController>(services, std::move(store));
        state.controller->start();
      });
    };
  });
  // quit: the application's orderly end; kill: the process ends at once, nothing of it runs.
  commands.add("controller", "quit|kill|read", [](ScenarioReader& in) -> ScenarioAction {
    const std::string what = in.choice({"quit", "kill", "read"});
    return [=](ScenarioRun& run) {
      auto& state = running(run);
      if (!state.controller) return;
      const ClientId client = *state.client;
      GrayController& controller = *state.controller;
      if (what == "read") return onMainThread(run, client, [&controller] { controller.read(); });
      if (what == "quit") onMainThread(run, client, [&controller] { controller.stop(); });
      state.controller.reset();
      state.client.reset();
      run.desktop().endClient(client);
    };
  });

  commands.add("expect overlay", "W [on-top|none]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string window = in.alias("window");
    std::string how = "present";
    if (!in.atEnd()) how = in.choice({"on-top", "none"});
    return [=](ScenarioRun& run) {
      auto& state = running(run);
      if (!state.controller) return;
      const auto number = run[window];
      const auto& overlays = GrayControllerInspection(*state.controller).overlays();
      const auto found = overlays.find(number);
      if (how == "none") {
        if (found != overlays.end()) run.fail("an overlay");
        return;
      }
      if (found == overlays.end()) return run.fail("no overlay");
      if (how != "on-top") return;
      // Directly in front of its window among the windows on screen.
      std::vector<SimWindowServer::WindowNumber> onScreen;
      const SimWindowServer& server = run.desktop().windowServer();
      for (const auto& each : server.windows()) {
        if (server.isOnScreen(each.number)) onScreen.push_back(each.number);
      }
      const auto overlay = std::ranges::find(
          onScreen, static_cast<SimWindowServer::WindowNumber>(found->second->windowNumber()));
      if (overlay == onScreen.end()) return run.fail("the overlay is not on screen");
      if (overlay + 1 == onScreen.end() || *(overlay + 1) != number) {
        run.fail(overlay + 1 == onScreen.end()
                     ? "the overlay is the back-most window"
                     : "window " + std::to_string(*(overlay + 1)) + " right behind the overlay");
      }
    };
  });

  commands.add("expect requested", "W...|none", [](ScenarioReader& in) -> ScenarioAction {
    std::vector<std::string> windows;
    if (!in.accept("none")) {
      windows.push_back(in.alias("window"));
      while (!in.atEnd()) windows.push_back(in.alias("window"));
    }
    return [=](ScenarioRun& run) {
      auto& state = running(run);
      if (!state.controller) return;
      std::vector<std::uint32_t> expected;
      for (const auto& window : windows)
        expected.push_back(static_cast<std::uint32_t>(run[window]));
      const auto seen = run.desktop().find<SimSkyLight>()->requested(*state.client);
      if (seen == expected) return;
      std::string text;
      for (const auto number : seen) text += (text.empty() ? "" : " ") + std::to_string(number);
      run.fail(text.empty() ? "none" : text);
    };
  });

  commands.add("expect readings", "N", [](ScenarioReader& in) -> ScenarioAction {
    const std::int64_t count = in.integer("a count");
    return [=](ScenarioRun& run) {
      auto& state = running(run);
      if (!state.controller) return;
      const auto seen = GrayControllerInspection(*state.controller).readingsStarted();
      if (static_cast<std::int64_t>(seen) != count) run.fail(std::to_string(seen) + " readings");
    };
  });

  commands.add("expect backup-timer", "on|off", [](ScenarioReader& in) -> ScenarioAction {
    const bool on = in.choice({"on", "off"}) == "on";
    return [=](ScenarioRun& run) {
      auto& state = running(run);
      if (!state.controller) return;
      if (GrayControllerInspection(*state.controller).hasBackupTimer() != on)
        run.fail(on ? "off" : "on");
    };
  });
}

GrayController* runningController(ScenarioRun& run) { return running(run).controller.get(); }

void onControllerThread(ScenarioRun& run, std::function<void(GrayController&)> work) {
  auto& state = running(run);
  if (!state.controller) return;
  onMainThread(run, *state.client,
               [&controller = *state.controller, work = std::move(work)] { work(controller); });
}

}  // namespace palewick

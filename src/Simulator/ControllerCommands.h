#pragma once

// Scenario commands that run the gray controller in a copy of the application over the simulated
// desktop, and checks of what it did: its overlays, the windows it asked the window server's
// events for, its readings and its backup timer.

#include <functional>

#include "Platform/Sim/ScenarioCommands.h"
#include "Platform/Sim/ScenarioRun.h"

namespace palewick {

void addControllerCommands(ScenarioCommands& commands);

class GrayController;
// For the command files beside this one: the running controller, or null (the command then
// fails with "no controller runs").
GrayController* runningController(ScenarioRun& run);
// Runs `work` on the main thread of the copy whose controller runs, and lets it finish.
void onControllerThread(ScenarioRun& run, std::function<void(GrayController&)> work);

}  // namespace palewick

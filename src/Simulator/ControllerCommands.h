#pragma once

// Scenario commands that run the gray controller in a copy of the application over the simulated
// desktop, and checks of what it did: its overlays, the windows it asked the window server's
// events for, its readings and its backup timer.

#include "Platform/Sim/ScenarioCommands.h"

namespace palewick {

void addControllerCommands(ScenarioCommands& commands);

}  // namespace palewick

#pragma once

// Scenario commands that run the app monitor in a copy of the application over the simulated
// desktop: a client whose monitor logs its change texts, and checks of its keys, its last-used
// apps and its running listed apps.

#include "Platform/Sim/ScenarioCommands.h"

namespace palewick {

void addAppMonitorCommands(ScenarioCommands& commands);

}  // namespace palewick

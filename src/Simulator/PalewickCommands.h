#pragma once

// Scenario commands that run the application on the simulated desktop: `palewick start [data
// DIR]`, `palewick copy2 start` (a second copy over the first one's data folder), `palewick
// [copy2] quit` (shut-down, then the copy ends), `palewick [copy2] kill` (ends at once) and the
// check `expect palewick [copy2] running|refused|no-data-folder|quit|killed`. Each copy's
// diagnostic lines are those of the client named "palewick" or "copy2" (`expect log from
// copy2 ...`).

#include "Platform/Sim/ScenarioCommands.h"

namespace palewick {

void addPalewickCommands(ScenarioCommands& commands);

}  // namespace palewick

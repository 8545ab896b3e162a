#pragma once

// Scenario commands for the alerts of the application's copies: `palewick [copy2]
// dismiss-alert ["BUTTON"]` answers the copy's next alert with the button of that title ("OK",
// the one button of an alert without buttons of its own, unless given), given before the alert
// opens: to the running copy, else to the copy started next; and the check `expect palewick
// [copy2] alert "MESSAGE" ["INFORMATIVE"] [count N]`: the alerts the copy started last has shown
// with that message (and informative text), at least one or exactly N.

#include "Platform/Sim/ScenarioCommands.h"

namespace palewick {

void addAlertCommands(ScenarioCommands& commands);

}  // namespace palewick

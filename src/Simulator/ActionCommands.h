#pragma once

// Scenario commands that carry out the gray controller's window and site actions as the status
// menu and the settings window will (`do ...`), and checks of what they changed: the rules in
// force, the app monitor's rules, the gray-this-window requests, the show-in-color period and
// the announcements of rule changes.

#include "Platform/Sim/ScenarioCommands.h"

namespace palewick {

void addActionCommands(ScenarioCommands& commands);

}  // namespace palewick

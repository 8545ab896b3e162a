#pragma once

// The simulator program's body: reads a scenario from a file or standard input ("-"), refuses
// it with the place and what was expected (status 2) when it does not parse, otherwise runs it
// on a fresh desktop, printing every desktop event and diagnostic line as it happens and each
// failed check, and answers 1 when a check failed or a command could not run, else 0. Programs
// with more commands (the application's) pass them in `extend`.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Platform/Sim/ScenarioCommands.h"

namespace palewick {

ScenarioCommands desktopScenarioCommands();

int runScenarioProgram(const std::vector<std::string>& arguments, std::istream& input,
                       std::ostream& out, std::ostream& errors,
                       const std::function<void(ScenarioCommands&)>& extend = {});

}  // namespace palewick
